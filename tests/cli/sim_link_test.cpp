// orvane-sim --link PATH: it points PATH at its pty, replacing only a symbolic link that stands
// there (an earlier run's), and refuses to touch anything else.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run_process.h"
#include "tests/support/spawn.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

class SimLink : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane-link-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(SimLink, RegularFileAndDirectoryAreLeftAloneAndRefused) {
    const fs::path file = m_dir / "notes.txt";
    std::ofstream(file) << "a technician's notes\n";
    fs::create_directory(m_dir / "folder");
    for (const fs::path& path : {file, m_dir / "folder"}) {
        const auto r = test::RunProcess({ORVANE_SIM_PATH, "--link", path.string()});
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_NE(r.err.find("something other than a symbolic link is there"), std::string::npos)
            << r.err;
    }
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "a technician's notes");
    EXPECT_TRUE(fs::is_directory(m_dir / "folder"));
}

TEST_F(SimLink, AnEarlierLinkIsReplacedAndRemovedAtTheEnd) {
    const fs::path link = m_dir / "ttyCOM1";
    fs::create_symlink("/dev/null", link);
    const test::Spawned sim =
        test::Spawn({ORVANE_SIM_PATH, "--link", link.string()}, {.captureOut = true});
    std::string pty;
    ASSERT_TRUE(test::ReadLine(sim.out, pty));
    // The link is made after the path is printed: wait for it to point at the pty.
    auto target = [&link] {
        std::error_code ec;  // between the old link's removal and the new one's making
        return fs::read_symlink(link, ec);
    };
    for (int i = 0; i < 10000 && target() != pty; ++i) usleep(1000);
    EXPECT_EQ(target(), pty);
    kill(sim.pid, SIGTERM);
    EXPECT_EQ(test::WaitExit(sim.pid), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

}  // namespace
}  // namespace orvane
