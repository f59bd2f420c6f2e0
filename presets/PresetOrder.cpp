#include "presets/PresetOrder.h"

#include "presets/Preset.h"
#include "presets/PresetDirectory.h"

namespace
{
// Case-sensitive, code point by code point; juce::String::compare would follow the locale.
bool nameBefore(const juce::String& a, const juce::String& b)
{
    auto pa = a.getCharPointer();
    auto pb = b.getCharPointer();
    for (;;)
    {
        const auto ca = static_cast<juce::uint32>(pa.getAndAdvance());
        const auto cb = static_cast<juce::uint32>(pb.getAndAdvance());
        if (ca != cb)
            return ca < cb;
        if (ca == 0)
            return false;
    }
}
} // namespace

bool compareDirectories(const PresetDirectory* a, const PresetDirectory* b)
{
    if (a->packInfo.kind != b->packInfo.kind)
        return a->packInfo.kind < b->packInfo.kind;
    if (a->packInfo.makersPack != b->packInfo.makersPack)
        return a->packInfo.makersPack;
    return nameBefore(a->name, b->name);
}

bool comparePresets(const Preset* a, const Preset* b)
{
    const bool aDefault = a->kind == PresetKind::defaultEntry;
    const bool bDefault = b->kind == PresetKind::defaultEntry;
    if (aDefault != bDefault)
        return aDefault;
    if (nameBefore(a->name, b->name))
        return true;
    if (nameBefore(b->name, a->name))
        return false;
    // One name, several presets (a user's copy of a factory preset): a fixed order, so that
    // a lookup by name always finds the same one.
    if (a->directory != nullptr && b->directory != nullptr)
    {
        if (compareDirectories(a->directory, b->directory))
            return true;
        if (compareDirectories(b->directory, a->directory))
            return false;
    }
    if (nameBefore(a->filePath, b->filePath))
        return true;
    if (nameBefore(b->filePath, a->filePath))
        return false;
    return a->zipEntryIndex < b->zipEntryIndex;
}
