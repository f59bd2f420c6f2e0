#include "engine/processor/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>

// A value stored as XML in the settings file's XML form is kept as text, whatever mix of
// text and elements it holds.
TEST(SettingsFileXmlValue, MixedContentIsKeptAsText)
{
    for (const char* text : { "<PROPERTIES><VALUE name=\"stored\"><a>text<b><c/></b></a></VALUE></PROPERTIES>",
                              "<PROPERTIES><VALUE name=\"stored\"><a><b>x<c><d/></c></b></a></VALUE></PROPERTIES>" })
    {
        const auto values = SettingsFile::parse(text, std::strlen(text));
        ASSERT_TRUE(values.has_value()) << text;
        EXPECT_TRUE(values->getValue("stored", {}).startsWith("<a>")) << text;
    }
}
