/*
 * Checks a web address, then opens it, either through a replaceable opener function or with the
 * system's browser. isAcceptable adds host and port checks on top of
 * WebEndpoints::isSafeWebAddress, and open refuses anything it rejects. replaceOpener returns the
 * previous opener so the caller can put it back.
 */
#include "ui/editor/WebPageLauncher.h"

#include "engine/processor/WebEndpoints.h"

#include <memory>
#include <vector>

namespace
{
// Function-local static, so it exists at first use; it stays empty until replaceOpener sets it.
WebPageLauncher::Opener& currentOpener()
{
    static WebPageLauncher::Opener opener;
    return opener;
}

bool isHostCharacter(juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit(c) || c == '.' || c == '-';
}
} // namespace

bool WebPageLauncher::isAcceptable(const juce::String& address)
{
    if (!WebEndpoints::isSafeWebAddress(address))
        return false;

    const auto rest = address.fromFirstOccurrenceOf("://", false, false);
    const auto authority = rest.upToFirstOccurrenceOf("/", false, false)
                               .upToFirstOccurrenceOf("?", false, false)
                               .upToFirstOccurrenceOf("#", false, false);
    const auto host = authority.upToFirstOccurrenceOf(":", false, false);
    const auto port = authority.fromFirstOccurrenceOf(":", false, false);
    // A trailing dot passes these checks; an "@" or any character other than letters, digits, dots
    // and hyphens fails the loop below.
    if (host.isEmpty() || host.startsWithChar('.') || host.startsWithChar('-') || host.endsWithChar('-'))
        return false;
    for (auto p = host.getCharPointer(); !p.isEmpty();)
        if (!isHostCharacter(p.getAndAdvance()))
            return false;
    // A colon needs one to five digits after it; "host:" fails, and a second colon puts a
    // non-digit into port.
    if (authority.containsChar(':') && (port.isEmpty() || !port.containsOnly("0123456789") || port.length() > 5))
        return false;
    return true;
}

bool WebPageLauncher::open(const juce::String& address)
{
    if (!isAcceptable(address))
        return false;
    // A set opener takes over entirely and its result is returned.
    if (auto& opener = currentOpener())
        return opener(address);
    return openWithSystemBrowser(address);
}

WebPageLauncher::Opener WebPageLauncher::replaceOpener(Opener opener)
{
    auto previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

bool WebPageLauncher::openWithSystemBrowser(const juce::String& address)
{
#if JUCE_LINUX || JUCE_BSD
    // Started processes are kept until they have exited, so each one is reaped (no zombies).
    static std::vector<std::unique_ptr<juce::ChildProcess>> started;
    // Processes that have finished are dropped before the next one starts, so the list only holds
    // running ones.
    started.erase(std::remove_if(started.begin(), started.end(), [](auto& p) { return !p->isRunning(); }),
                  started.end());
    auto process = std::make_unique<juce::ChildProcess>();
    // An argument list: execvp, no shell between the address and the browser.
    if (!process->start(juce::StringArray { "xdg-open", address }, 0))
        return false;
    started.push_back(std::move(process));
    return true;
#else
    return juce::URL(address).launchInDefaultBrowser();
#endif
}
