#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace picture {

/// Writes screenshots as PNG files on worker threads while the game goes on. The pixels are
/// copied in when a picture is asked for; besides those being encoded at most one waits, so
/// a fast recording is held back rather than piling frames up in memory. Encoding uses libpng with
/// zlib's fastest level: the files are larger than at the best compression, the pixels the same.
class PictureWriter {
public:
    /// `workers` threads encode; with none, write() encodes before it returns.
    explicit PictureWriter(int workers);
    ~PictureWriter();  ///< writes whatever is still waiting
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    /// A buffer for one picture of `width` x `height` ARGB8888 pixels (rows `width` long):
    /// fill it, then hand it to write(). Blocks while the queue is full.
    std::vector<std::uint32_t> buffer(int width, int height);
    /// Queues the picture for `path`; false, at once, when its folder does not exist.
    bool write(std::string path, int width, int height, std::vector<std::uint32_t> pixels);
    /// Waits until every picture asked for so far is written. Returns how many could not be
    /// written since the last call, each logged as an error here.
    int finish();

    /// One picture encoded and written whole to `path` (see engine::writeWholeFile); why it
    /// could not be, or "". Logs nothing: it runs on the workers.
    static std::string writePng(const std::string& path, int width, int height, const std::uint32_t* pixels);

private:
    struct Job {
        std::uint64_t order = 0;  ///< when it was asked for: failures are told in this order
        std::string path;
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };
    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    std::vector<std::vector<std::uint32_t>> m_spare;  ///< buffers written out, for reuse (two at most)
    int m_busy = 0;                                   ///< jobs being encoded
    struct Failure {
        std::uint64_t order;
        std::string path, why;
    };
    std::vector<Failure> m_failed;  ///< not written, until finish()
    std::uint64_t m_asked = 0;      ///< pictures asked for so far
    bool m_stopping = false;
    std::size_t m_maxWaiting;
    std::vector<std::thread> m_workers;
};

}  // namespace picture
