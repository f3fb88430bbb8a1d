/*
 * Decodes a JPEG that arrives in blocks, on one thread per DecodeInfo. JPEGDecompressStart queues
 * copies of the blocks, fillInput hands them to libjpeg through a custom source manager, and
 * runDecoder passes each finished row to the sinks. The queue, the flags and the outcome are
 * shared under the info's lock, and its condition variable wakes a decoder that waits for data.
 * JPEGDecompressFinish lets the queue drain, JPEGDecompressEnd cuts it short, and both join the
 * thread. A DecodeInfo takes no further page until reset() has cleared it.
 */
#include "jpegdecoder.h"

#include <jpeglib.h>
#include <jerror.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include "app/logtofile.h"

namespace {

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// pub must stay the first member: libjpeg only knows the jpeg_error_mgr, and decoderErrorExit
// casts that pointer back to reach jump.
struct DecoderError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// pub comes first here too, for the cast in sourceOf. Apart from what info points to, the fields
// belong to the decoder thread and need no lock.
struct QueueSource {
    jpeg_source_mgr pub;
    DecodeInfo* info = nullptr;
    // Owns the bytes next_input_byte points into, so it may only be replaced when libjpeg asks for
    // more input.
    std::vector<uint8_t> current;  // the block libjpeg reads now
    int phase = 0;                 // 0 header, 1 rows, 2 finishing
    bool premature = false;        // the data ran out before the rows did
    bool gaveUp = false;
    bool ended = false;            // the end marker was handed over
};

// All the decoder's state lives here, made before the recovery point.
struct Decoder {
    jpeg_decompress_struct cinfo;
    DecoderError err;
    QueueSource src;
    std::vector<uint8_t> row;
    // Tells the error path whether cinfo was set up and has to be destroyed.
    bool created = false;
};

// libjpeg requires that error_exit does not return. The jump lands at the setjmp in runDecoder and
// skips destructors on the way, so frames in between must not own resources through local objects.
void decoderErrorExit(j_common_ptr cinfo)
{
    tqlog("=== Enter in %s ===", "my_error_exit");
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    tqlog("%s", text);
    longjmp(reinterpret_cast<DecoderError*>(cinfo->err)->jump, 1);
}

void decoderMessage(j_common_ptr cinfo)
{
    // Junk before a marker is common in device data and says nothing.
    if (cinfo->err->msg_code == JWRN_EXTRANEOUS_DATA) return;
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    tqlog("err code: %d, msg: %s\n", cinfo->err->msg_code, text);
}

QueueSource* sourceOf(j_decompress_ptr cinfo) { return reinterpret_cast<QueueSource*>(cinfo->src); }

// An empty buffer makes libjpeg call fillInput for the very first byte.
void initSource(j_decompress_ptr cinfo)
{
    tqlog("=== Enter in %s ===", "init_source");
    cinfo->src->next_input_byte = nullptr;
    cinfo->src->bytes_in_buffer = 0;
}

// Blocks until a data block, the end of input, a stop or the time limit. Both exits return TRUE
// with bytes in the buffer or a further call to follow, so libjpeg never goes into its suspended
// mode.
boolean fillInput(j_decompress_ptr cinfo)
{
    QueueSource* s = sourceOf(cinfo);
    DecodeInfo* info = s->info;
    {
        std::unique_lock<std::mutex> lk(info->lock);
        // Set once per call, so wake-ups that bring no data don't extend the wait. The limit
        // applies to each wait for a block, not to the whole page.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(info->giveUpMs);
        while (info->chunks.empty() && !info->inputDone && !info->stop) {
            // The conditions are tested again after a timeout because a block or a flag may have
            // arrived just as the deadline passed.
            if (info->wake.wait_until(lk, deadline) == std::cv_status::timeout && info->chunks.empty() &&
                !info->inputDone && !info->stop) {
                s->gaveUp = true;
                break;
            }
        }
        // A stop wins over queued blocks, while inputDone doesn't: what is already queued is still
        // decoded.
        if (!info->stop && !s->gaveUp && !info->chunks.empty()) {
            s->current = std::move(info->chunks.front());
            info->chunks.pop_front();
            lk.unlock();
            s->pub.next_input_byte = s->current.data();
            s->pub.bytes_in_buffer = s->current.size();
            return TRUE;
        }
    }
    // No more data: an end marker ends the image where it stands.
    if (s->phase < 2) s->premature = true;
    // Tells skipInput that the buffer now holds the substitute marker, not image data.
    s->ended = true;
    s->pub.next_input_byte = kEndOfImage;
    s->pub.bytes_in_buffer = sizeof(kEndOfImage);
    return TRUE;
}

// Skips across block borders. With 300 bytes left, blocks of 500 to follow and a count of 1000, it
// uses up the 300 and one whole block, then moves 200 bytes into the next, leaving 300 there.
void skipInput(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) return;
    QueueSource* s = sourceOf(cinfo);
    size_t n = size_t(count);
    while (n > s->pub.bytes_in_buffer) {
        n -= s->pub.bytes_in_buffer;
        s->pub.bytes_in_buffer = 0;
        fillInput(cinfo);
        if (s->ended) return;  // nothing more to skip: the end marker stays
    }
    s->pub.next_input_byte += n;
    s->pub.bytes_in_buffer -= n;
}

void termSource(j_decompress_ptr) {}

bool stopAsked(DecodeInfo* info)
{
    std::lock_guard<std::mutex> lk(info->lock);
    return info->stop;
}

void finishThread(DecodeInfo* info, DecodeOutcome outcome)
{
    std::lock_guard<std::mutex> lk(info->lock);
    info->state = outcome;
}

void runDecoder(DecodeInfo* info, Decoder* dec)
{
    tqlog("=== start JPEG decompress ===");
    jpeg_decompress_struct* cinfo = &dec->cinfo;
    // jpeg_std_error fills in the whole handler table, so the two replacements below must come
    // after it.
    cinfo->err = jpeg_std_error(&dec->err.pub);
    dec->err.pub.error_exit = decoderErrorExit;
    dec->err.pub.output_message = decoderMessage;
    // Must stand before the first libjpeg call that can fail. After an error, execution resumes
    // here with 1; state is reached through dec because locals changed since the setjmp would be
    // unreliable.
    if (setjmp(dec->err.jump)) {
        tqlog("Exit decompress thread and free resources");
        if (dec->created) jpeg_destroy_decompress(cinfo);
        finishThread(info, stopAsked(info) ? DecodeOutcome::Stopped : DecodeOutcome::Failed);
        return;
    }
    jpeg_create_decompress(cinfo);
    dec->created = true;
    dec->src.info = info;
    dec->src.pub.init_source = initSource;
    dec->src.pub.fill_input_buffer = fillInput;
    dec->src.pub.skip_input_data = skipInput;
    dec->src.pub.resync_to_restart = jpeg_resync_to_restart;
    dec->src.pub.term_source = termSource;
    cinfo->src = &dec->src.pub;

    tqlog("=== jpeg read header ===");
    jpeg_read_header(cinfo, TRUE);
    if (dec->src.premature) {
        jpeg_destroy_decompress(cinfo);
        finishThread(info, stopAsked(info) ? DecodeOutcome::Stopped
                                           : (dec->src.gaveUp ? DecodeOutcome::GaveUp : DecodeOutcome::Failed));
        return;
    }
    info->imageWidth = int(cinfo->image_width);
    info->imageHeight = int(cinfo->image_height);
    info->colorSpace = int(cinfo->out_color_space);
    info->components = cinfo->num_components;
    info->densityUnit = cinfo->density_unit;
    info->xDensity = cinfo->X_density;
    info->yDensity = cinfo->Y_density;
    // Runs once, before any row. Without a headerSink, or when it returns false, the rows are
    // still decoded and counted but not handed to rowSink.
    const bool sink = info->headerSink ? info->headerSink(info) : false;

    tqlog("=== jpeg start decompress ===");
    dec->src.phase = 1;
    jpeg_start_decompress(cinfo);
    // Until here this held the component count of the file; now it is the samples per output
    // pixel, which sets the row length: 2480 pixels with 3 samples need 7440 bytes.
    info->components = cinfo->output_components;
    dec->row.resize(size_t(cinfo->output_width) * size_t(cinfo->output_components));
    info->linesDecoded = 0;
    tqlog("=== JPEG read lines, output height: %d ===", int(cinfo->output_height));
    bool stopped = false;
    while (cinfo->output_scanline < cinfo->output_height) {
        if (stopAsked(info)) {
            stopped = true;
            tqlog("Decoding exits at line %d", info->linesDecoded);
            break;
        }
        JSAMPROW r = dec->row.data();
        // Once the data has run out libjpeg fills up the image by itself, so a row read after that
        // point is neither counted nor passed on.
        if (jpeg_read_scanlines(cinfo, &r, 1) != 1 || dec->src.premature) {
            tqlog("Decoding exits at line %d", info->linesDecoded);
            break;
        }
        ++info->linesDecoded;
        if (sink && info->rowSink) info->rowSink(dec->row.data());
        if (info->lineCallback && info->imageHeight > 0) info->lineCallback(info, info->argument);
    }
    DecodeOutcome outcome;
    if (!stopped && !dec->src.premature && cinfo->output_scanline == cinfo->output_height) {
        // From here running out of data no longer counts as premature. jpeg_finish_decompress
        // reads on to the end marker and may therefore wait in fillInput once more.
        dec->src.phase = 2;
        if (!jpeg_finish_decompress(cinfo)) tqlog("Warning: jpeg_finish_decompress returned FALSE");
        outcome = DecodeOutcome::Complete;
    } else {
        // The flag is asked again because a stop can also end the wait in fillInput, which shows
        // up here as premature data without stopped being set.
        if (stopped || stopAsked(info)) {
            tqlog("JPEG decompress cancelled at line %d", info->linesDecoded);
            outcome = DecodeOutcome::Stopped;
        } else {
            tqlog("JPEG decompress ended prematurely at line %d", info->linesDecoded);
            outcome = dec->src.gaveUp ? DecodeOutcome::GaveUp : DecodeOutcome::Failed;
        }
        // Aborting is required here: jpeg_finish_decompress raises an error while rows are still
        // outstanding.
        jpeg_abort_decompress(cinfo);
    }
    jpeg_destroy_decompress(cinfo);
    finishThread(info, outcome);
}

void decoderThread(DecodeInfo* info)
{
    // Owned by the frame above the setjmp, so a jump out of libjpeg cannot bypass its release.
    std::unique_ptr<Decoder> dec(new Decoder);
    runDecoder(info, dec.get());
}

}  // namespace

// Destroying a std::thread that is still joinable terminates the program, so the decoder is joined
// first.
DecodeInfo::~DecodeInfo() { JPEGDecompressEnd(this); }

void DecodeInfo::reset()
{
    // The old thread must be gone before the fields are cleared, or it could still write to them.
    // The callbacks, argument and giveUpMs are kept for the next page.
    JPEGDecompressEnd(this);
    std::lock_guard<std::mutex> lk(lock);
    imageWidth = imageHeight = colorSpace = components = 0;
    densityUnit = xDensity = yDensity = linesDecoded = 0;
    lastPercent = -1;
    inputDone = stop = everStarted = false;
    state = DecodeOutcome::None;
}

DecodeOutcome DecodeInfo::outcome() const
{
    std::lock_guard<std::mutex> lk(lock);
    return state;
}

bool DecodeInfo::started() const
{
    std::lock_guard<std::mutex> lk(lock);
    return everStarted;
}

int JPEGDecompressStart(const uint8_t* data, int length, DecodeInfo* info)
{
    if (!info) return -1;
    if (length <= 0) return 0;
    std::lock_guard<std::mutex> lk(info->lock);
    // Late blocks are dropped and still answered with 0, so the caller can't tell from the result.
    if (info->stop || info->inputDone) return 0;
    // After a give-up the page is decoded again from its cache, not here.
    if (info->everStarted && info->state != DecodeOutcome::Running) return 0;
    info->chunks.emplace_back(data, data + length);
    if (!info->everStarted) {
        info->everStarted = true;
        info->state = DecodeOutcome::Running;
        // Created while the lock is held, so the new thread can't record an outcome before Running
        // is set and the handle is stored.
        info->thread = std::thread(decoderThread, info);
        tqlog("=== created decode thread with tid=%lx ===",
              static_cast<unsigned long>(std::hash<std::thread::id>()(info->thread.get_id())));
    }
    info->wake.notify_all();
    return 0;
}

DecodeOutcome JPEGDecompressFinish(DecodeInfo* info)
{
    if (!info) return DecodeOutcome::None;
    {
        std::lock_guard<std::mutex> lk(info->lock);
        info->inputDone = true;
        info->wake.notify_all();
    }
    // Joined without the lock, since the decoder needs it to take blocks and to record its
    // outcome.
    if (info->thread.joinable()) info->thread.join();
    std::lock_guard<std::mutex> lk(info->lock);
    info->chunks.clear();
    return info->state;
}

// Must not be called from the sinks or lineCallback: they run on the decoder thread, which would
// then join itself. A repeated call finds nothing left to join.
int JPEGDecompressEnd(DecodeInfo* info)
{
    if (!info) return -1;
    {
        std::lock_guard<std::mutex> lk(info->lock);
        info->stop = true;
        info->inputDone = true;
        info->wake.notify_all();
    }
    if (info->thread.joinable()) info->thread.join();
    std::lock_guard<std::mutex> lk(info->lock);
    info->chunks.clear();
    // An outcome the decoder has already recorded is kept, so ending a completed page leaves it
    // Complete.
    if (info->state == DecodeOutcome::Running) info->state = DecodeOutcome::Stopped;
    return 0;
}
