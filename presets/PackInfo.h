#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Kinds of directory; the sorted directory list follows this order.
struct DirectoryKind
{
    enum : int
    {
        all = 0,
        user = 1,
        favourites = 2,
        pack = 3
    };
};

struct PackState
{
    enum : int
    {
        idle = 0,
        downloading = 2,
        installed = 3,
        failed = 4  // the last install did not complete; nothing was put in place
    };
};

// What the browser shows about a directory; copied by value as a whole. The state and the
// progress are written by a pack download's thread while the editor reads them.
struct PackInfo
{
    PackInfo() = default;
    PackInfo(const PackInfo& other) { *this = other; }
    PackInfo& operator=(const PackInfo& other);

    std::atomic<int> state { PackState::idle };
    int kind = DirectoryKind::pack;
    juce::String name;
    juce::String description;
    juce::URL webUrl;
    juce::URL packageUrl;
    std::atomic<float> downloadProgress { 0.0f };
    bool makersPack = false;  // the maker's own packs sort before the others of their kind
};
