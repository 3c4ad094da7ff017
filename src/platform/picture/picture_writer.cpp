#include "platform/picture/picture_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/engine/files.h"
#include "platform/engine/log.h"

namespace picture {

namespace {

/// zlib's fastest level: recording is bound by the encoder, and a screenshot only needs to
/// be exact, not small.
constexpr int kZlibLevel = 1;

/// libpng reports its errors by longjmp, back to here: nothing in this function has a
/// destructor or changes after the setjmp.
bool encode(png_structp png, png_infop info, std::string* out, int width, int height, const std::uint32_t* pixels,
            png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(
        png, out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_compression_level(png, kZlibLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // The screen is opaque: red, green and blue are the whole picture.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* src = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

PictureWriter::PictureWriter(int workers) : m_maxWaiting(1) {
    for (int i = 0; i < workers; ++i) m_workers.emplace_back([this] { work(); });
}

PictureWriter::~PictureWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_workers) t.join();
}

std::vector<std::uint32_t> PictureWriter::buffer(int width, int height) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_queue.size() < m_maxWaiting; });
    std::vector<std::uint32_t> out;
    if (!m_spare.empty()) {
        out = std::move(m_spare.back());
        m_spare.pop_back();
    }
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return out;
}

bool PictureWriter::write(std::string path, int width, int height, std::vector<std::uint32_t> pixels) {
    // A picture with no folder to go to is told at once; any other failure when it is written.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::lock_guard lock(m_mutex);
        if (m_spare.size() < 2) m_spare.push_back(std::move(pixels));
        return false;
    }
    if (m_workers.empty()) {
        // No workers (the browser build has no threads): the picture is written here.
        std::string why = writePng(path, width, height, pixels.data());
        std::lock_guard lock(m_mutex);
        if (!why.empty()) m_failed.push_back({m_asked, std::move(path), std::move(why)});
        ++m_asked;
        if (m_spare.size() < 2) m_spare.push_back(std::move(pixels));
        return true;
    }
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_queue.size() < m_maxWaiting; });
        m_queue.push_back({m_asked++, std::move(path), width, height, std::move(pixels)});
    }
    m_changed.notify_all();
    return true;
}

int PictureWriter::finish() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_queue.empty() && m_busy == 0; });
    // The spare buffers are a screen each: they go with the recording.
    m_spare.clear();
    m_spare.shrink_to_fit();
    // Logged here, on the caller's thread (the log belongs to the game's thread), in the order
    // they were asked for: the workers finish them in any order.
    std::sort(m_failed.begin(), m_failed.end(), [](const Failure& a, const Failure& b) { return a.order < b.order; });
    for (const Failure& f : m_failed)
        engine::log::error("VIDEO: [" + f.path + "] cannot write the screenshot: " + f.why);
    const int failed = static_cast<int>(m_failed.size());
    m_failed.clear();
    return failed;
}

void PictureWriter::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_busy;
        }
        m_changed.notify_all();  // a place in the queue is free
        std::string why = writePng(job.path, job.width, job.height, job.pixels.data());
        {
            std::lock_guard lock(m_mutex);
            --m_busy;
            if (!why.empty()) m_failed.push_back({job.order, std::move(job.path), std::move(why)});
            if (m_spare.size() < 2) m_spare.push_back(std::move(job.pixels));
        }
        m_changed.notify_all();
    }
}

std::string PictureWriter::writePng(const std::string& path, int width, int height, const std::uint32_t* pixels) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    std::string bytes;
    const bool encoded = png && info && encode(png, info, &bytes, width, height, pixels, row.data());
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (!encoded) return "cannot encode the picture";
    // Written whole or not at all: a full disk leaves no picture cut short behind.
    return engine::writeWholeFile(path, bytes);
}

}  // namespace picture
