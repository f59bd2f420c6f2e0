#pragma once

#include "EditorSpots.h"
#include "HostFixture.h"

#include <cstdint>
#include <functional>
#include <optional>

// Real X input and pictures of the screen on the display the window test runs on, through
// the X tools a user's desktop has (xdotool, xwd): events take the path a user's mouse and
// keyboard take, through the window manager and the host's window into the module's.
namespace vantor::hosttest
{
inline bool toolOnPath(const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens(juce::SystemStats::getEnvironmentVariable("PATH", {}), ":", {}))
        if (juce::File::isAbsolutePath(folder) && juce::File(folder).getChildFile(name).existsAsFile())
            return true;
    return false;
}

// Why real windows and real input cannot be tested here; empty when they can.
inline juce::String missingWindowTestTools()
{
    juce::StringArray missing;
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        missing.add("no X display with a window manager (tests/host/window/run-on-xvfb.sh starts one)");
    if (!toolOnPath("xdotool"))
        missing.add("xdotool is not installed, so no real input can reach the window");
    return missing.joinIntoString("; ");
}

// Runs a command to its end while the message loop goes on, so that both JUCE copies in
// this process (the host's and the module's) keep handling their windows meanwhile.
inline bool runTool(const juce::StringArray& command, juce::String* output = nullptr)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;
    while (process.isRunning())
        pumpMessages(5);
    const auto text = process.readAllProcessOutput();
    if (output != nullptr)
        *output = text;
    return process.getExitCode() == 0;
}

// X window ids, as xdotool and xwininfo print them (decimal or 0x hex); 0 for none.
inline juce::uint64 parseWindowId(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.startsWithIgnoreCase("0x"))
        return static_cast<juce::uint64>(trimmed.substring(2).getHexValue64());
    return static_cast<juce::uint64>(trimmed.getLargeIntValue());
}

// The window that holds the X input focus: where keys from the keyboard go.
inline juce::uint64 focusedWindow()
{
    juce::String output;
    return runTool({ "xdotool", "getwindowfocus", "-f" }, &output) ? parseWindowId(output) : 0;
}

// The innermost window below a top-level one, following first children: for a host window
// that embeds a module's editor, the module's own window.
inline juce::uint64 innermostWindowBelow(juce::uint64 topLevel)
{
    juce::String output;
    if (!runTool({ "xwininfo", "-tree", "-id", juce::String(static_cast<juce::int64>(topLevel)) }, &output))
        return 0;
    juce::uint64 innermost = 0;
    int deepest = -1;
    for (const auto& line : juce::StringArray::fromLines(output))
    {
        const auto text = line.trimStart();
        if (!text.startsWith("0x"))
            continue;
        const int indent = line.length() - text.length();
        if (indent > deepest)
        {
            deepest = indent;
            innermost = parseWindowId(text.upToFirstOccurrenceOf(" ", false, false));
        }
    }
    return innermost;
}

// How long a step waits for the window to reach the state it needs: far beyond what any
// machine takes, so that only input that was lost runs into it.
constexpr int stateDeadlineMs = 15000;

// Waits until the condition holds, with the message loop running, for at most the deadline.
inline bool waitUntil(const std::function<bool()>& condition, int deadlineMs = stateDeadlineMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + deadlineMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        pumpMessages(20);
    }
    return true;
}

inline juce::String windowIdText(juce::uint64 id) { return "0x" + juce::String::toHexString(static_cast<juce::int64>(id)); }

// Where a window's top-left corner lies on the screen, as the X server has it; the host's
// JUCE can keep the position it asked for while the window manager placed it elsewhere.
inline std::optional<juce::Point<int>> screenPositionOf(juce::uint64 window)
{
    juce::String output;
    if (!runTool({ "xwininfo", "-id", juce::String(static_cast<juce::int64>(window)) }, &output))
        return {};
    std::optional<int> x, y;
    for (const auto& line : juce::StringArray::fromLines(output))
    {
        const auto text = line.trim();
        if (text.startsWith("Absolute upper-left X:"))
            x = text.fromFirstOccurrenceOf(":", false, false).trim().getIntValue();
        else if (text.startsWith("Absolute upper-left Y:"))
            y = text.fromFirstOccurrenceOf(":", false, false).trim().getIntValue();
    }
    if (!x || !y)
        return {};
    return juce::Point<int>(*x, *y);
}

// Mouse and keys at points of the module's editor, whose top-left corner is origin() on
// the screen. Every event is followed by a pause in which the message loop runs: a user
// is never faster. Keys go out only once the module's own window holds the X focus, and a
// key that could not reach it fails the test where it was typed.
class XInput
{
public:
    explicit XInput(juce::uint64 moduleWindowId) : moduleWindow(moduleWindowId) {}

    // The module's window shows the editor from its top-left corner.
    juce::Point<int> origin() const
    {
        const auto position = screenPositionOf(moduleWindow);
        if (!position)
            ADD_FAILURE() << "the module's window " << windowIdText(moduleWindow) << " has no place on the screen";
        return position.value_or(juce::Point<int>());
    }

    // Keys from the keyboard go to the window that holds the X focus.
    bool moduleHoldsKeyboard() const { return focusedWindow() == moduleWindow; }

    void click(const editorspots::Spot& spot, int button = 1)
    {
        const auto at = origin() + juce::Point<int>(spot.x, spot.y);
        xdotool({ "mousemove", juce::String(at.x), juce::String(at.y), "sleep", "0.05", "click", juce::String(button) });
        pause(pauseMs);
    }

    void rightClick(const editorspots::Spot& spot) { click(spot, 3); }

    // Two left clicks at one spot, gapMs apart (a double click when short).
    void clickTwice(const editorspots::Spot& spot, int gapMs)
    {
        const auto at = origin() + juce::Point<int>(spot.x, spot.y);
        xdotool({ "mousemove", juce::String(at.x), juce::String(at.y), "sleep", "0.05", "click", "--repeat", "2",
                  "--delay", juce::String(gapMs), "1" });
        pause(pauseMs);
    }

    void type(const juce::String& text)
    {
        if (!keyboardReachesModule("typing \"" + text + "\""))
            return;
        xdotool({ "type", "--delay", "30", text });
        pause(pauseMs);
    }

    // X key names: Return, space, Up ...
    void key(const juce::String& name)
    {
        if (!keyboardReachesModule("the key " + name))
            return;
        xdotool({ "key", name });
        pause(pauseMs);
    }

    static void pause(int milliseconds) { pumpMessages(milliseconds); }

    static constexpr int pauseMs = 200;

private:
    bool keyboardReachesModule(const juce::String& what) const
    {
        if (waitUntil([this] { return moduleHoldsKeyboard(); }))
            return true;
        ADD_FAILURE() << "before " << what << ": the module's window " << windowIdText(moduleWindow)
                      << " does not hold the keyboard; the X focus is on " << windowIdText(focusedWindow());
        return false;
    }

    static void xdotool(juce::StringArray arguments)
    {
        arguments.insert(0, "xdotool");
        juce::String output;
        if (!runTool(arguments, &output))
            ADD_FAILURE() << arguments.joinIntoString(" ") << " failed: " << output;
    }

    const juce::uint64 moduleWindow;
};

// The area of the screen as xwd captures it (Xvfb's 24-bit screen), or an invalid image
// when the capture or its format is not what this reader knows.
inline juce::Image captureScreen(juce::Rectangle<int> area)
{
    const auto file = juce::File::createTempFile(".xwd");
    const juce::ScopeGuard removeFile { [&file] { file.deleteFile(); } };
    if (!toolOnPath("xwd") || !runTool({ "xwd", "-root", "-silent", "-out", file.getFullPathName() }))
        return {};
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes) || bytes.getSize() < 100)
        return {};

    const auto* data = static_cast<const std::uint8_t*>(bytes.getData());
    const auto field = [data](int index) {
        const auto* p = data + 4 * index;
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    };
    // A ZPixmap of 24-bit colour, packed in three or four bytes a pixel.
    const auto headerSize = field(0), format = field(2), depth = field(3), width = field(4), height = field(5),
               byteOrder = field(7), bytesPerPixel = field(11) / 8, bytesPerLine = field(12), colourCount = field(19);
    const auto pixelsAt = std::uint64_t(headerSize) + 12u * std::uint64_t(colourCount);
    if (format != 2 || depth != 24 || (bytesPerPixel != 3 && bytesPerPixel != 4) || width == 0 || height == 0
        || width > 16384 || height > 16384 || std::uint64_t(bytesPerLine) < std::uint64_t(bytesPerPixel) * width
        || pixelsAt + std::uint64_t(bytesPerLine) * height > bytes.getSize())
        return {};

    area = area.getIntersection({ static_cast<int>(width), static_cast<int>(height) });
    if (area.isEmpty())
        return {};
    juce::Image image { juce::Image::RGB, area.getWidth(), area.getHeight(), false };
    const juce::Image::BitmapData out { image, juce::Image::BitmapData::writeOnly };
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto* p = data + pixelsAt + std::uint64_t(y + area.getY()) * bytesPerLine
                          + std::uint64_t(bytesPerPixel) * std::uint64_t(x + area.getX());
            std::uint32_t pixel = 0;
            for (std::uint32_t i = 0; i < bytesPerPixel; ++i)
                pixel |= std::uint32_t(p[byteOrder == 0 ? i : bytesPerPixel - 1 - i]) << (8 * i);
            out.setPixelColour(x, y,
                               juce::Colour(juce::uint8((pixel >> 16) & 0xff), juce::uint8((pixel >> 8) & 0xff),
                                            juce::uint8(pixel & 0xff)));
        }
    return image;
}

// Writes the area of the screen as window-pictures/<name>.png beside the test program, for
// a person to look at; nothing when the screen cannot be captured.
inline void saveScreenPicture(juce::Rectangle<int> area, const juce::String& name)
{
    const auto picture = captureScreen(area);
    if (!picture.isValid())
        return;
    const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile("window-pictures");
    folder.createDirectory();
    const auto file = folder.getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out { file };
    juce::PNGImageFormat().writeImageToStream(picture, out);
}
} // namespace vantor::hosttest
