#include "presets/PackInfo.h"

PackInfo& PackInfo::operator=(const PackInfo& other)
{
    if (this != &other)
    {
        state = other.state.load();
        kind = other.kind;
        name = other.name;
        description = other.description;
        webUrl = other.webUrl;
        packageUrl = other.packageUrl;
        downloadProgress = other.downloadProgress.load();
        makersPack = other.makersPack;
    }
    return *this;
}
