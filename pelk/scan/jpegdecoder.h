#pragma once
// The streaming JPEG decoder of a page: the scanning thread hands it each data
// block as it arrives, one decoder thread per page decodes the rows, feeds
// them to the page pipeline and reports progress. Ending it wakes and joins
// the thread, so nothing it reads is freed under it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct DecodeInfo;

// How a page's decoding ended.
enum class DecodeOutcome {
    None,       // never started
    Running,
    Complete,   // every row decoded
    GaveUp,     // no data came for the give-up time
    Stopped,    // ended by the engine
    Failed,     // the data is no JPEG, or is cut short
};

struct DecodeInfo {
    // After every decoded row (the engine's progress callback).
    void (*lineCallback)(DecodeInfo* info, void* argument) = nullptr;
    void* argument = nullptr;
    // When the header is read: the pipeline starts; false drops the rows.
    std::function<bool(DecodeInfo* info)> headerSink;
    // Every decoded row, top down (outputWidth x components samples).
    std::function<void(const uint8_t* row)> rowSink;
    int giveUpMs = 60000;

    // From the JPEG header.
    int imageWidth = 0;
    int imageHeight = 0;
    int colorSpace = 0;
    int components = 0;
    int densityUnit = 0;
    int xDensity = 0;
    int yDensity = 0;
    int linesDecoded = 0;
    int lastPercent = -1;

    DecodeInfo() = default;
    ~DecodeInfo();
    DecodeInfo(const DecodeInfo&) = delete;
    DecodeInfo& operator=(const DecodeInfo&) = delete;

    // Clears the state for a new page (ending any decoder still running).
    void reset();
    DecodeOutcome outcome() const;
    bool started() const;

    // Shared with the decoder thread, under `lock`.
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<std::vector<uint8_t>> chunks;
    bool inputDone = false;   // no more blocks: decode what is queued, then end
    bool stop = false;        // end now
    bool everStarted = false;
    DecodeOutcome state = DecodeOutcome::None;
    std::thread thread;
};

// Queues one data block (copied) and starts the decoder when it has not run
// for this page yet; 0, or -1 without a state.
int JPEGDecompressStart(const uint8_t* data, int length, DecodeInfo* info);
// The final status came: lets the decoder finish what is queued and waits
// for it; the outcome.
DecodeOutcome JPEGDecompressFinish(DecodeInfo* info);
// Stops the decoder, joins it and drops the queue; 0, or -1 without a state.
int JPEGDecompressEnd(DecodeInfo* info);
