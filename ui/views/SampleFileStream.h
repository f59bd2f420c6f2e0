#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// What JUCE's readers get to see of an outside WAV (RIFF, RF64) or AIFF (FORM) file: its
// format chunk and its sound data, nothing else. JUCE 7.0.5 parses the metadata chunks around
// them trusting their headers: a chunk's length sizes an allocation before its bytes are read,
// an AIFF marker or comment chunk is read for as many entries as its count says (far past its
// end, for seconds), an AIFF category chunk is read past its end. A sample view shows samples
// only, so the readers get a stream that splices a header of the file's own format chunk and
// sound chunk header to the sound data. Refused: files whose chunks before the sound data run
// past the end, that have no format chunk before the sound data, or whose WAV format chunk the
// readers mishandle (a rate of -1 with a byte rate of -2^31 divides the one by the other, a
// crash on x86; an extensible file of more than 128 channels runs out of channel names). The
// sound data may run past the end of the file: the loader refuses that once it knows the frame
// size. Files with more chunks before their sound than real files hold are refused as soon
// as the walk counts past them. Files of other kinds pass as they are.
class SampleFileStream
{
public:
    struct Opened
    {
        std::unique_ptr<juce::InputStream> stream;  // null when refused
        juce::String refusal;
    };

    // Reads the file's chunk headers from its current position on.
    static Opened open(std::unique_ptr<juce::InputStream> file);
};
