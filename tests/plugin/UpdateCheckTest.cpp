/*
 * Tests the background update check, the choice of its web base and the settings file it relies
 * on. Most update tests start a LocalHttpServer, give it a route for the version and help
 * addresses, run an UpdateCheck against that server and wait for it to finish before reading the
 * two answers. The static accept and compare functions are checked directly against tables of
 * bodies and versions. Tests that change HOME, XDG_CONFIG_HOME or the update base variable save
 * the old value first and put it back at the end, so later tests see the process environment as it
 * was. The settings tests work inside a temporary folder that the fixture deletes afterwards.
 */
#include "engine/processor/SettingsFile.h"
#include "engine/processor/UpdateCheck.h"
#include "engine/processor/WebEndpoints.h"
#include "presets/PresetFolders.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
// Both addresses come from the same base through WebEndpoints. Tests that expect a stall pass a
// shorter timeout so the stall ends well within their wait.
UpdateCheck::Options optionsFor(const std::string& base, int timeoutMs = 1500)
{
    UpdateCheck::Options options;
    options.versionAddress = WebEndpoints::versionAddress(base);
    options.helpAddress = WebEndpoints::helpAddress(base);
    options.timeoutMs = timeoutMs;
    return options;
}

// Uses the steady clock, so changes to the wall clock cannot shorten or stretch the measured time.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

// The bodies end in a newline and in a carriage return plus newline, and the answers must come
// back without them. The recorded requests show the version address is asked first, then the help
// address, each with the product id from the constructor as a query parameter.
TEST(UpdateCheck, AnswersLandWhereTheEditorReadsThem)
{
    LocalHttpServer server;
    server.setRoute("/latest-version", { 200, "1.2.0\n" });
    server.setRoute("/help-address", { 200, "https://www.vantor-audio.com/help?p=mbc&v=1\r\n" });

    UpdateCheck check("qtzwplug", optionsFor(server.baseUrl()));
    check.start();
    // ASSERT stops the test here, so the answers are never read from a check that is still
    // running.
    ASSERT_TRUE(check.waitUntilFinished(10000));
    EXPECT_EQ(check.getLatestVersionText(), "1.2.0");
    EXPECT_EQ(check.getHelpAddress(), "https://www.vantor-audio.com/help?p=mbc&v=1");
    EXPECT_EQ(server.requests(),
              (std::vector<std::string> { "/latest-version?product=qtzwplug", "/help-address?product=qtzwplug" }));
}

// One server is reused: each case replaces both routes and builds a new check. The check's 1000 ms
// timeout sits well inside the 15000 ms wait, so the stalling and endless cases must end through
// the timeout.
TEST(UpdateCheck, FailedRequestsLeaveTheAnswersEmpty)
{
    LocalHttpServer server;
    const struct
    {
        const char* what;
        LocalHttpServer::Route route;
    } cases[] = {
        { "not found", { 404, "1.5.0" } },
        { "server error", { 500, "https://www.vantor-audio.com/help" } },
        { "endless body", { 200, "", LocalHttpServer::Behaviour::endlessBody } },
        { "over-long body", { 200, std::string(5000, '1') } },
        { "slow server", { 200, "", LocalHttpServer::Behaviour::stall } },
    };
    for (const auto& c : cases)
    {
        server.setRoute("/latest-version", c.route);
        server.setRoute("/help-address", c.route);
        UpdateCheck check("qtzwplug", optionsFor(server.baseUrl(), 1000));
        check.start();
        ASSERT_TRUE(check.waitUntilFinished(15000)) << c.what;
        EXPECT_EQ(check.getLatestVersionText(), "") << c.what;
        EXPECT_EQ(check.getHelpAddress(), "") << c.what;
    }

    // The last case uses a base on the port from closedPort(), where no route is served, and it
    // must also finish with both answers empty.
    UpdateCheck unreachable("qtzwplug",
                            optionsFor("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/", 1000));
    unreachable.start();
    ASSERT_TRUE(unreachable.waitUntilFinished(10000));
    EXPECT_EQ(unreachable.getLatestVersionText(), "");
    EXPECT_EQ(unreachable.getHelpAddress(), "");
}

// The server stalls longer than the 300 ms sleep, so the check is destroyed while its request is
// still open. Leaving the scope must return before the 3000 ms request timeout would have ended
// it.
TEST(UpdateCheck, DestroyingTheOwnerDoesNotWaitForASlowServer)
{
    LocalHttpServer server;
    server.setRoute("/latest-version", { 200, "", LocalHttpServer::Behaviour::stall });
    const auto start = std::chrono::steady_clock::now();
    {
        UpdateCheck check("qtzwplug", optionsFor(server.baseUrl(), 3000));
        check.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_LT(secondsSince(start), 3.0);
}

// Each body goes through both accept functions, and no body in the table is accepted by both.
// Surrounding spaces and line ends are trimmed, but a version needs numeric parts with no empty
// part between dots. A help address must be http or https with a host and contain no spaces, line
// breaks, quotes or shell characters. The final check shows an address with a 600-character path
// is refused for its length.
TEST(UpdateCheck, AnswersHaveTheExpectedForm)
{
    const struct
    {
        const char* body;
        const char* version;
        const char* help;
    } cases[] = {
        { "1.2.0", "1.2.0", "" },
        { " 1.10.0 \r\n", "1.10.0", "" },
        { "<html>error</html>", "", "" },
        { "1..2", "", "" },
        { "https://www.vantor-audio.com/help", "", "https://www.vantor-audio.com/help" },
        { "http://127.0.0.1:8080/h", "", "http://127.0.0.1:8080/h" },
        { "https://x.com/a\"; rm -rf ~; \"", "", "" },
        { "https://x.com/$(reboot)", "", "" },
        { "https://x.com/a b", "", "" },
        { "https://x.com/a\nhttps://y.com", "", "" },
        { "javascript:alert(1)", "", "" },
        { "file:///etc/passwd", "", "" },
        { "ftp://x.com/", "", "" },
        { "https://", "", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(UpdateCheck::acceptVersionText(c.body), c.version) << c.body;
        EXPECT_EQ(UpdateCheck::acceptHelpAddress(c.body), c.help) << c.body;
    }
    EXPECT_EQ(UpdateCheck::acceptHelpAddress("https://x.com/" + juce::String::repeatedString("a", 600)), "");
}

// Apart from the rows' stray bytes, these bodies would pass the accept checks. The whole answer is
// refused, not just trimmed at the bad byte.
TEST(UpdateCheck, AnswersThatAreNotUtf8AreRefused)
{
    LocalHttpServer server;
    const struct
    {
        const char* what;
        std::string version, help;
    } cases[] = {
        { "Latin-1 byte before the line end", "1.2.0\xe0\n", "https://www.vantor-audio.com/help\xe0 \n" },
        { "cut short at the end", "1.2.0\xc3", "https://www.vantor-audio.com/help\xe9" },
        { "overlong", "1.2.0\xc0\xae", "https://www.vantor-audio.com/\xc0\xafhelp" },
    };
    for (const auto& c : cases)
    {
        server.setRoute("/latest-version", { 200, c.version });
        server.setRoute("/help-address", { 200, c.help });
        UpdateCheck check("qtzwplug", optionsFor(server.baseUrl()));
        check.start();
        ASSERT_TRUE(check.waitUntilFinished(10000)) << c.what;
        EXPECT_EQ(check.getLatestVersionText(), "") << c.what;
        EXPECT_EQ(check.getHelpAddress(), "") << c.what;
    }
}

// The parts are compared as numbers, so 1.10.0 counts as newer than 1.2.0. Empty or non-numeric
// text never gives a notice.
TEST(UpdateCheck, NoticeOnlyForNewerVersions)
{
    const struct
    {
        const char* latest;
        bool notice;
    } cases[] = { { "1.1.0", false }, { "1.0.9", false }, { "1.1.1", true },  { "1.2.0", true }, { "1.10.0", true },
                  { "2", true },      { "1.1", false },   { "", false },      { "abc", false },  { "0.9.99", false } };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateCheck::isNewerVersion(c.latest), c.notice) << c.latest;
}

// Two checks run at the same time while the main thread reads their answers, so a half-written
// answer would show up here.
TEST(UpdateCheck, ThreadedAnswersAreReadWhileTheTaskWrites)
{
    LocalHttpServer server;
    server.setRoute("/latest-version", { 200, "1.2.0" });
    server.setRoute("/help-address", { 200, "https://www.vantor-audio.com/help" });

    UpdateCheck first("qtzwplug", optionsFor(server.baseUrl()));
    UpdateCheck second("qtzwplug", optionsFor(server.baseUrl()));
    first.start();
    second.start();
    // The loop ends only when both checks report finished within a 1 ms wait. Until then, every
    // pass reads both answers.
    while (! (first.waitUntilFinished(1) && second.waitUntilFinished(1)))
    {
        // Either nothing or a complete answer.
        for (const auto* check : { &first, &second })
        {
            const auto version = check->getLatestVersionText();
            EXPECT_TRUE(version.isEmpty() || version == "1.2.0");
        }
    }
    EXPECT_EQ(first.getHelpAddress(), "https://www.vantor-audio.com/help");
    EXPECT_EQ(second.getLatestVersionText(), "1.2.0");
    // Two requests for each check, so neither check skipped a request or repeated one.
    EXPECT_EQ(server.requests().size(), 4u);
}

// Which base wins when the environment and the settings file both say something.
TEST(UpdateEndpoints, EnvironmentWinsOverTheSettingsKey)
{
    // The rows show that an empty variable gives an empty base even when the settings key is set.
    // A variable that is not a URL falls back to the settings key. A base taken from either source
    // gains a trailing slash.
    const char* unset = nullptr;
    const struct
    {
        const char* environment;  // nullptr: not set
        const char* settings;     // nullptr: no key
        const char* base;
    } rows[] = {
        { "", "http://127.0.0.1:1234/api", "" },
        { "", nullptr, "" },
        { "http://127.0.0.1:9/env", "http://127.0.0.1:1234/api", "http://127.0.0.1:9/env/" },
        { "not a url", "http://127.0.0.1:1234/api", "http://127.0.0.1:1234/api/" },
        { unset, "http://127.0.0.1:1234/api", "http://127.0.0.1:1234/api/" },
        { unset, nullptr, WebEndpoints::defaultUpdateBase },
        // Bytes that are not UTF-8 name no address: taken as unset.
        { "http://127.0.0.1:9/env\xe0 x", "http://127.0.0.1:1234/api", "http://127.0.0.1:1234/api/" },
        { "\xe0 ", nullptr, WebEndpoints::defaultUpdateBase },
        { "http://127.0.0.1:9/\xed\xa0\x80", nullptr, WebEndpoints::defaultUpdateBase },
    };

    // The value is copied into a string because a later setenv may overwrite the memory that
    // getenv returned.
    const char* previous = std::getenv(WebEndpoints::updateBaseVariable);
    const std::string saved = previous != nullptr ? previous : "";
    for (const auto& row : rows)
    {
        // Each row gets a fresh temporary settings file, so a key written for one row cannot leak
        // into the next.
        const juce::TemporaryFile file("settings");
        juce::PropertiesFile settings(file.getFile(), settingsFileOptions());
        if (row.settings != nullptr)
            settings.setValue(WebEndpoints::updateBaseSettingsKey(), row.settings);
        if (row.environment != nullptr)
            ::setenv(WebEndpoints::updateBaseVariable, row.environment, 1);
        else
            ::unsetenv(WebEndpoints::updateBaseVariable);
        // The row's two inputs are streamed into the failure message to show which row failed.
        EXPECT_EQ(WebEndpoints::updateBase(&settings), juce::String(row.base))
            << (row.environment ? row.environment : "(unset)") << " / " << (row.settings ? row.settings : "(none)");
    }
    if (previous != nullptr)
        ::setenv(WebEndpoints::updateBaseVariable, saved.c_str(), 1);
    else
        ::unsetenv(WebEndpoints::updateBaseVariable);
}

// Both settings values are tried on the same file. The second one replaces the first and must not
// be taken as a base.
TEST(UpdateEndpoints, SettingsAndEnvironmentRedirectTheBase)
{
    const char* previous = std::getenv(WebEndpoints::updateBaseVariable);
    const std::string saved = previous != nullptr ? previous : "";
    ::unsetenv(WebEndpoints::updateBaseVariable);  // the settings key counts only without it
    juce::PropertiesFile settings(juce::File::createTempFile("settings"), settingsFileOptions());
    settings.setValue(WebEndpoints::updateBaseSettingsKey(), "http://127.0.0.1:1234/api");
    EXPECT_EQ(WebEndpoints::updateBase(&settings), "http://127.0.0.1:1234/api/");
    settings.setValue(WebEndpoints::updateBaseSettingsKey(), "not a url");
    EXPECT_FALSE(WebEndpoints::updateBase(&settings).startsWith("not"));

    ::setenv(WebEndpoints::updateBaseVariable, "", 1);
    // A null settings pointer means only the environment variable is looked at.
    const auto off = UpdateCheck::defaultOptions(nullptr);
    EXPECT_TRUE(off.versionAddress.isEmpty() && off.helpAddress.isEmpty()) << "an empty variable turns the check off";
    ::setenv(WebEndpoints::updateBaseVariable, "http://127.0.0.1:9/x", 1);
    // A base given without a trailing slash still gets one before the route name is added.
    EXPECT_EQ(UpdateCheck::defaultOptions(nullptr).versionAddress, "http://127.0.0.1:9/x/latest-version");
    if (previous != nullptr)
        ::setenv(WebEndpoints::updateBaseVariable, saved.c_str(), 1);
    else
        ::unsetenv(WebEndpoints::updateBaseVariable);
}

// createTempFile only picks an unused name, so each test starts with no folder. TearDown removes
// whatever the test created under it.
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override { folder = juce::File::createTempFile("settings-folder"); }
    void TearDown() override { folder.deleteRecursively(); }
    juce::File folder;
};

TEST_F(SettingsFileTest, FirstOpeningWritesTheProductKeyAtOnce)
{
    // Nested folders that do not exist yet, so opening must also create the parent folders.
    const auto file = folder.getChildFile("Vantor/Vantor Multiband Compressor/Vantor Multiband Compressor.settings");
    {
        // The file must exist as soon as it is opened, before any value is set. The value set here
        // is only written when the object is destroyed at the end of the scope.
        auto settings = openSettingsFile(file);
        EXPECT_TRUE(file.existsAsFile());
        settings->setValue(favouritesKey(), "FACTORY/INIT\n");
    }
    // Reading the file back with the same options shows both the product key and the pending value
    // reached the disk.
    juce::PropertiesFile reread(file, settingsFileOptions());
    EXPECT_EQ(reread.getValue(settingsProductKey()), "Vantor Multiband Compressor");
    EXPECT_EQ(reread.getValue(favouritesKey()), "FACTORY/INIT\n") << "pending changes are written on close";
    EXPECT_NE(file.loadFileAsString().substring(0, 20), "<?xml") << "stored as compressed binary";
}

TEST_F(SettingsFileTest, OptionsAndLocation)
{
    const auto options = settingsFileOptions();
    EXPECT_EQ(options.applicationName, "Vantor Multiband Compressor");
    // Changes wait 3000 ms before they are saved, which is why the earlier test depends on the
    // save that happens on close.
    EXPECT_EQ(options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ(options.storageFormat, juce::PropertiesFile::storeAsCompressedBinary);
    EXPECT_FALSE(options.commonToAllUsers);
    EXPECT_FALSE(options.ignoreCaseOfKeyNames);

    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    // With XDG_CONFIG_HOME set, the file sits in vendor and product subfolders directly under that
    // folder.
    EXPECT_EQ(settingsFileLocation(),
              folder.getChildFile("Vantor/Vantor Multiband Compressor/Vantor Multiband Compressor.settings"));
    ::unsetenv("XDG_CONFIG_HOME");
    // With the variable unset, the location falls back to a .config folder, checked here only by
    // its path text.
    EXPECT_TRUE(settingsFileLocation().getFullPathName().contains("/.config/Vantor/"));
    if (previous != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

// Folder names from the environment that are not UTF-8: XDG_CONFIG_HOME is ignored (as a
// relative one is), and a home folder of such a name gives no settings file and no user folders.
TEST_F(SettingsFileTest, EnvironmentFoldersThatAreNotUtf8)
{
    // Copies are kept because the setenv calls below may overwrite what getenv returned.
    const std::string previousConfig = std::getenv("XDG_CONFIG_HOME") != nullptr ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string previousHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    const auto path = folder.getFullPathName().toStdString();

    ::setenv("HOME", path.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (path + "/conf\xe0 ig").c_str(), 1);
    // HOME points at the fixture folder, so ignoring the bad XDG_CONFIG_HOME puts the file under
    // that folder's .config.
    EXPECT_EQ(settingsFileLocation(),
              folder.getChildFile(".config/Vantor/Vantor Multiband Compressor/Vantor Multiband Compressor.settings"));

    // Each home name carries bytes that are not UTF-8, and each must give empty locations from all
    // three lookups and a failed save.
    for (const char* home : { "/h\xe0 me", "/h\xc3", "/h\xed\xa0\x80me" })
    {
        ::setenv("HOME", (path + home).c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(settingsFileLocation(), juce::File()) << home;
        EXPECT_EQ(PresetFolderRoots::documents(), juce::File()) << home;
        EXPECT_EQ(getUserDataFolder("Presets"), "") << home;
        EXPECT_FALSE(openSettingsFile()->save()) << home;
    }
    // The fixture folder must still be empty, so neither the failed saves nor the location lookups
    // created any file or folder.
    EXPECT_EQ(folder.findChildFiles(juce::File::findFilesAndDirectories, true).size(), 0);

    ::setenv("HOME", previousHome.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", previousConfig.c_str(), 1);
}
