#include "platform/picture/picture_writer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("tt_pw_" + std::to_string(::getpid()) + "_" + name)).string();
}

/// A picture with a colour of its own in every pixel near the corners and a gradient
/// elsewhere, so that a swapped channel, a lost row or a shifted column shows.
std::vector<std::uint32_t> testPattern(int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y * w + x)] = 0xff000000u | static_cast<std::uint32_t>((x * 7) & 0xff) << 16 |
                                                      static_cast<std::uint32_t>((y * 13) & 0xff) << 8 |
                                                      static_cast<std::uint32_t>((x + y) & 0xff);
    return px;
}

/// The file's pixels as ARGB8888, or none when it does not decode.
std::vector<std::uint32_t> readBack(const std::string& path, int& w, int& h) {
    std::vector<std::uint32_t> out;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return out;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return out;
    w = argb->w;
    h = argb->h;
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        out.insert(out.end(), row, row + w);
    }
    SDL_FreeSurface(argb);
    return out;
}

// With no worker threads (the browser build has none) each picture is encoded and written
// before write() returns, with the same pixels a writer with workers puts in its file.
TEST(PictureWriterTest, WithoutWorkersEachPictureIsWrittenBeforeWriteReturns) {
    constexpr int kW = 97, kH = 41;  // odd sizes: rows are not a multiple of anything
    const std::vector<std::uint32_t> pattern = testPattern(kW, kH);
    const std::string threaded = tempPath("threaded.png"), inline_ = tempPath("inline.png");
    {
        picture::PictureWriter writer(2);
        std::vector<std::uint32_t> buf = writer.buffer(kW, kH);
        buf = pattern;
        ASSERT_TRUE(writer.write(threaded, kW, kH, std::move(buf)));
        EXPECT_EQ(writer.finish(), 0);
    }
    picture::PictureWriter writer(0);
    for (int i = 0; i < 3; ++i) {  // the spare buffers go round
        std::filesystem::remove(inline_);
        std::vector<std::uint32_t> buf = writer.buffer(kW, kH);
        ASSERT_EQ(buf.size(), pattern.size());
        buf = pattern;
        ASSERT_TRUE(writer.write(inline_, kW, kH, std::move(buf)));
        ASSERT_TRUE(std::filesystem::is_regular_file(inline_)) << "written before write() returned";
        int w = 0, h = 0;
        const std::vector<std::uint32_t> got = readBack(inline_, w, h);
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
        EXPECT_EQ(got, pattern);
    }
    int w = 0, h = 0;
    EXPECT_EQ(readBack(threaded, w, h), pattern);
    EXPECT_EQ(writer.finish(), 0);
    std::filesystem::remove(threaded);
    std::filesystem::remove(inline_);
}

// Failures without workers are reported as with them: a missing folder at once, a file that
// cannot be written when the run waits for its pictures, and only once.
TEST(PictureWriterTest, WithoutWorkersFailuresAreReportedAsWithWorkers) {
    picture::PictureWriter writer(0);
    EXPECT_FALSE(writer.write(tempPath("no-such-folder") + "/x.png", 4, 4, writer.buffer(4, 4)));
    const std::string folder = tempPath("a-folder.png");
    std::filesystem::create_directories(folder);  // a folder where the file would go
    EXPECT_TRUE(writer.write(folder, 4, 4, writer.buffer(4, 4)));
    EXPECT_EQ(writer.finish(), 1);
    EXPECT_EQ(writer.finish(), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
