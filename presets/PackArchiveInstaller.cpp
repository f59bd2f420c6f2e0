/*
 * Installs a zip archive into a pack folder in three stages: check every entry, unpack everything
 * into a hidden staging folder, then merge the staging tree into the pack folder. The checks cover
 * the entry count, the total announced size, links and names that could leave the folder. After
 * unpacking, each file's size is compared with the size its entry announced. moveContents merges
 * folders that exist on both sides and replaces anything else, and the staging folder is removed
 * whether or not the install succeeds.
 */
#include "presets/PackArchiveInstaller.h"

#include "engine/text/Utf8Text.h"
#include "presets/FolderEntries.h"

namespace
{
// Removed before each install, so anything left from an earlier run is cleared.
const char* const stagingFolderName = ".installing";

bool moveContents(const juce::File& from, const juce::File& to)
{
    // Listed includes dot names, so hidden files from the archive are moved too.
    for (const auto& name : FolderEntries::namesIn(from, FolderEntries::Hidden::listed))
    {
        const auto item = from.getChildFile(name);
        const auto target = to.getChildFile(item.getFileName());
        // Folders present on both sides are merged entry by entry; anything else at the target is
        // replaced.
        if (item.isDirectory() && target.isDirectory())
        {
            if (! moveContents(item, target))
                return false;
            continue;
        }
        // Whatever is in the way, a file or a whole folder, is removed before the move. A failure
        // stops at once, and entries moved before it stay moved.
        if (target.exists() && ! FolderEntries::removeRecursively(target))
            return false;
        if (! item.moveFileTo(target))
            return false;
    }
    return true;
}
} // namespace

bool PackArchiveInstaller::isContainedEntryName(const juce::String& entryName)
{
    // Absolute paths, backslashes and colons are refused.
    if (entryName.isEmpty() || entryName.startsWithChar('/') || entryName.containsChar('\\')
        || entryName.containsChar(':'))
        return false;
    // Any character below 0x20, a newline included, is refused.
    for (auto p = entryName.getCharPointer(); ! p.isEmpty();)
        if (p.getAndAdvance() < 0x20)
            return false;
    // The archive reader decodes names unchecked: one whose bytes come back as no strict
    // UTF-8 (a surrogate, say) would become a file that no listing shows.
    if (! Utf8Text::isValid(entryName.toRawUTF8()))
        return false;

    // Only a ".." part can climb out: "a/../b" is refused, while "a/./b" and "a//b" stay inside
    // and pass.
    auto parts = juce::StringArray::fromTokens(entryName, "/", "");
    for (const auto& part : parts)
        if (part == "..")
            return false;
    return true;
}

bool PackArchiveInstaller::install(const juce::File& archive, const juce::File& packFolder)
{
    // Default limits are 10000 entries and 1 GiB unpacked.
    return install(archive, packFolder, Limits {});
}

bool PackArchiveInstaller::install(const juce::File& archive, const juce::File& packFolder, Limits limits)
{
    if (! archive.existsAsFile() || ! packFolder.isDirectory())
        return false;

    juce::ZipFile zip(archive);
    const int count = zip.getNumEntries();
    // An archive with no entries is refused as well as one with too many.
    if (count <= 0 || count > limits.maxEntries)
        return false;

    juce::int64 totalBytes = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto* entry = zip.getEntry(i);
        if (entry == nullptr || entry->isSymbolicLink || ! isContainedEntryName(entry->filename))
            return false;
        totalBytes += entry->uncompressedSize;
        // The running total is checked after each entry, so the loop stops as soon as the
        // announced sizes pass the limit; a negative size is refused.
        if (entry->uncompressedSize < 0 || totalBytes > limits.maxTotalBytes)
            return false;
    }

    const auto staging = packFolder.getChildFile(stagingFolderName);
    FolderEntries::removeRecursively(staging);
    if (! staging.createDirectory().wasOk())
        return false;

    bool ok = true;
    for (int i = 0; i < count && ok; ++i)
        ok = zip.uncompressEntry(i, staging, juce::ZipFile::OverwriteFiles::yes, juce::ZipFile::FollowSymlinks::no)
                 .wasOk();

    // Entries announce their sizes; a body that inflates to something else is corrupt.
    if (ok)
        for (int i = 0; i < count && ok; ++i)
        {
            const auto* entry = zip.getEntry(i);
            // Names ending in '/' are folder entries and have no size to compare.
            if (! entry->filename.endsWithChar('/'))
                ok = staging.getChildFile(entry->filename).getSize() == entry->uncompressedSize;
        }

    // Only a complete, size-checked unpack is merged.
    ok = ok && moveContents(staging, packFolder);
    // Staging is removed on success and failure alike.
    FolderEntries::removeRecursively(staging);
    return ok;
}
