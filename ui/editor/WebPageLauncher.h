#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Every web page the editor opens (maker's site, update page, help, the about box's link)
// goes through here. Only a well-formed http or https address with no blanks, quotes or
// control characters is opened; the system browser is started with an argument list,
// never through a shell. Message thread only.
class WebPageLauncher
{
public:
    using Opener = std::function<bool(const juce::String& address)>;

    // http(s)://host[:port][/...] with a non-empty host of letters, digits, '.' and '-',
    // printable ASCII only, nothing a command line could split or interpret.
    static bool isAcceptable(const juce::String& address);

    // Opens an acceptable address; false (and nothing started) otherwise.
    static bool open(const juce::String& address);

    // Replaces the system opener (tests record the address instead); returns the previous
    // one. An empty opener restores the system's.
    static Opener replaceOpener(Opener opener);

    // Restores the previous opener when it goes out of scope.
    class ScopedOpener
    {
    public:
        explicit ScopedOpener(Opener opener) : previous(replaceOpener(std::move(opener))) {}
        ~ScopedOpener() { replaceOpener(std::move(previous)); }
        ScopedOpener(const ScopedOpener&) = delete;
        ScopedOpener& operator=(const ScopedOpener&) = delete;

    private:
        Opener previous;
    };

private:
    static bool openWithSystemBrowser(const juce::String& address);
};
