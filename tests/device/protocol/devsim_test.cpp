// The simulator as a fixture: its stream splitting, its checks of the
// access-code forms and the way its faults count down.
#include <gtest/gtest.h>

#include "devsim_core.h"
#include "devsim_status.h"
#include "devsim_usb.h"

namespace {

using namespace devsim;

// Builds a well-formed request: four magic bytes, command and length with the low byte first, then
// type 0x13, 0x01, the sub-command and the data. The length counts everything from offset 8 on,
// hence data plus 3. For request(263, 1, {30}) the command bytes are 07 01, the length bytes 04
// 00, and the frame has 12 bytes.
std::vector<uint8_t> request(uint16_t command, uint8_t sub, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> f = {0x4D, 0x3C, 0x2B, 0x1A, uint8_t(command), uint8_t(command >> 8),
                              uint8_t(data.size() + 3), uint8_t((data.size() + 3) >> 8), 0x13, 0x01, sub};
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// Reduces an output to one number: -1 for no message, the code at offset 10 for a status answer,
// otherwise kAnsweredData. It looks at the first message only and indexes it unchecked, so it
// suits whole answers, not the 8-byte busy messages or cut replies used further down.
int answer_code(const Output& out)
{
    if (out.messages.empty())
        return -1;
    const auto& m = out.messages.front();
    return m[8] == kTypeStatus ? m[10] : Frame::kAnsweredData;
}

TEST(Splitter, framesComeOutWholeWhateverTheSegmentsAndGarbageStandsApart)
{
    // The second and third bytes begin like the magic and then break off, so the splitter must
    // give back a false start as garbage.
    const std::vector<uint8_t> garbage = {0x00, 0x4D, 0x3C, 0x22};
    std::vector<uint8_t> stream = garbage;
    auto a = request(263, 1, {30});
    auto b = request(263, 7, {});
    stream.insert(stream.end(), a.begin(), a.end());
    stream.insert(stream.end(), b.begin(), b.end());
    // The stream is 4 + 12 + 11 = 27 bytes, so the cuts 1 to 26 fall inside the garbage, the
    // magic, the header and the data, and on each boundary between them.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        FrameSplitter s;
        auto out = s.feed(stream.data(), cut);
        // The same splitter takes the rest, since it has to hold an unfinished piece from one feed
        // to the next.
        auto more = s.feed(stream.data() + cut, stream.size() - cut);
        out.insert(out.end(), more.begin(), more.end());
        // Garbage may come out in runs; frames come out whole and in order.
        std::vector<uint8_t> junk;
        std::vector<std::vector<uint8_t>> frames;
        for (const auto& piece : out) {
            // Pieces are told apart by the magic alone. The size check comes first because a run
            // of garbage may be shorter than four bytes.
            if (piece.size() >= 4 && piece[0] == 0x4D && piece[1] == 0x3C && piece[2] == 0x2B && piece[3] == 0x1A)
                frames.push_back(piece);
            else
                junk.insert(junk.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(junk, garbage);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0], a);
        EXPECT_EQ(frames[1], b);
        // Nothing may stay held back once the last frame is complete.
        EXPECT_EQ(s.pending(), 0u);
    }
}

TEST(DeviceChecks, accessCodeFormsAreCheckedAsTheMajorVersionWants)
{
    // A code fills a 32-byte field, digits first and zeros after. No case gives the device a code,
    // so the right one here has to equal the device's default.
    std::vector<uint8_t> code(32, 0), wrong(32, 0);
    std::copy_n("305172", 6, code.begin());
    std::copy_n("999999", 6, wrong.begin());
    auto with = [](std::vector<uint8_t> payload, const std::vector<uint8_t>& c) {
        payload.insert(payload.end(), c.begin(), c.end());
        return payload;
    };
    // These are the bare records, and the code goes right behind them, at offset 128 or 232. The
    // nonzero filler keeps a code looked for at the wrong place from matching.
    std::vector<uint8_t> ipv4(128, 0xFE), advanced(232, 7);
    struct Case {
        const char* what;
        std::string version;
        uint16_t command;
        uint8_t sub;
        std::vector<uint8_t> data;
        int code;
    };
    // The rows vary the version, the payload form and the command pair. In the last three no code
    // is involved: they fail on the record's length, on an unknown sub-command and on data in a
    // get.
    const Case cases[] = {
        {"major 1 takes the plain form", "V1.9", 263, 1, {30}, kStatusOk},
        {"major 1 takes a longer form too", "V1.9", 263, 1, with({30}, code), kStatusOk},
        {"major 2 refuses the plain form", "V2.1.3", 263, 1, {30}, kStatusAccessDenied},
        {"major 2 takes the right code", "V2.1.3", 263, 1, with({30}, code), kStatusOk},
        {"major 2 refuses a wrong code", "V2.1.3", 263, 1, with({30}, wrong), kStatusAccessDenied},
        {"major 2 finds the IPv4 code at 128", "V2.1.3", 261, 1, with(ipv4, code), kStatusOk},
        {"the administrator code is wanted on major 1 too", "V1.9", 262, 11, advanced, kStatusAccessDenied},
        {"with the administrator code", "V1.9", 262, 11, with(advanced, code), kStatusOk},
        {"a set shorter than its record", "V1.9", 263, 3, std::vector<uint8_t>(8, 0), kStatusBadLength},
        {"a pair the device does not know", "V1.9", 263, 99, {}, kStatusUnknownCommand},
        {"a get carrying data", "V1.9", 263, 0, {1}, kStatusBadFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh device for each row keeps a value set by one case from reaching the next.
        DeviceCore core;
        core.setVersionText(c.version);
        auto f = request(c.command, c.sub, c.data);
        EXPECT_EQ(answer_code(core.handleFrame(f.data(), f.size())), c.code);
    }
}

TEST(DeviceChecks, malformedRequestsAreRecordedWithTheirProblem)
{
    DeviceCore core;
    auto badType = request(263, 0, {});
    badType[8] = 0x0D;
    auto badLength = request(263, 1, {30});
    // The frame really carries a length of 4 (3 plus one data byte), so 9 claims more than was
    // sent.
    badLength[6] = 9;
    // Eleven bytes is the size of a request without data, so the missing magic is what sets this
    // one apart. It gets no answer at all, yet it is still recorded.
    std::vector<uint8_t> noMagic = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(answer_code(core.handleFrame(badType.data(), badType.size())), kStatusBadFrame);
    EXPECT_EQ(answer_code(core.handleFrame(badLength.data(), badLength.size())), kStatusBadFrame);
    EXPECT_TRUE(core.handleFrame(noMagic.data(), noMagic.size()).messages.empty());
    auto frames = core.frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].problem, "frame type is not 0x13");
    EXPECT_EQ(frames[1].problem, "length field does not match the data");
    EXPECT_EQ(frames[2].problem, "bad magic");
    EXPECT_FALSE(frames[2].magicOk);
}

TEST(Faults, countDownPerRequestAndTheExactPairWins)
{
    DeviceCore core;
    core.setVersionText("V1.9");
    // Sub-command -1 matches the whole command, and a count of -1 does not run out.
    core.setFault(263, -1, Fault::status(9, -1));
    // This one names the exact pair and lasts for two requests.
    core.setFault(263, 0, Fault::status(4, 2));
    auto get = request(263, 0, {});
    auto set = request(263, 15, {3});
    std::vector<int> codes;
    for (int i = 0; i < 3; ++i)
        codes.push_back(answer_code(core.handleFrame(get.data(), get.size())));
    codes.push_back(answer_code(core.handleFrame(set.data(), set.size())));
    // The first two gets use up the exact fault and answer 4. The third falls through to the
    // command-wide fault and answers 9, as does the set, whose sub-command 15 only that fault
    // covers.
    EXPECT_EQ(codes, (std::vector<int>{4, 4, 9, 9}));
    // Sub-command 15 writes the value that is kept under 14, so 14 is where a change would show.
    EXPECT_TRUE(core.value(263, 14).empty()) << "a status fault changes nothing";
    core.clearFaults();
    EXPECT_EQ(answer_code(core.handleFrame(set.data(), set.size())), kStatusOk);
    EXPECT_EQ(core.value(263, 14), (std::vector<uint8_t>{3}));
}

// The faults that spoil or delay the answer the device would have given: each
// changes that answer as it says, once, and the next request is answered cleanly.
TEST(Faults, eachSpoilingFaultReshapesTheCleanAnswerOnce)
{
    using Bytes = std::vector<uint8_t>;
    const auto get = request(263, 0, {});
    DeviceCore clean;
    clean.setVersionText("V1.9");
    // A device without faults gives the reference answer. The at() call throws if there is none,
    // which fails the test instead of reading past the end.
    const Bytes good = clean.handleFrame(get.data(), get.size()).messages.at(0);
    // The cases below overwrite offsets up to 10, so the answer must be longer than that.
    ASSERT_GT(good.size(), 10u);
    auto with = [&](Bytes b, size_t at, uint8_t value) {
        b[at] = value;
        return b;
    };
    // The fourth byte is the second argument of Fault::busy(2, 7). The first argument sends this
    // message twice ahead of the real answer.
    const Bytes busy = {0x1C, 0x2D, 0x00, 7, 0, 0, 0, 0};
    struct Case {
        const char* what;
        Fault fault;
        std::vector<Bytes> messages;
        int delayMs;
        std::vector<int> pieces;
        // A split leaves the message whole and only reports the piece sizes and the gap for the
        // transport to apply. With true as second argument, the wrong magic and wrong echo faults
        // send the good answer after the spoilt one; the wrong type fault, given no arguments,
        // sends the spoilt one alone.
        int gapMs;
    } cases[] = {
        {"late", Fault::late(30), {good}, 30, {}, 0},
        {"split", Fault::split({3, 4}, 10), {good}, 0, {3, 4}, 10},
        {"short", Fault::shortReply(5), {Bytes(good.begin(), good.begin() + 5)}, 0, {}, 0},
        {"busy", Fault::busy(2, 7), {busy, busy, good}, 0, {}, 0},
        {"wrong magic", Fault::wrongMagic(1, true), {with(good, 0, uint8_t(good[0] ^ 0xFF)), good}, 0, {}, 0},
        {"wrong type", Fault::wrongType(), {with(good, 8, 0x0E)}, 0, {}, 0},
        {"wrong echo", Fault::wrongEcho(1, true), {with(with(good, 8, kTypeData), 10, 0x5A), good}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        DeviceCore core;
        core.setVersionText("V1.9");
        core.setFault(263, 0, c.fault);
        const Output spoilt = core.handleFrame(get.data(), get.size());
        EXPECT_EQ(spoilt.messages, c.messages) << c.what;
        EXPECT_EQ(spoilt.delayMs, c.delayMs) << c.what;
        EXPECT_EQ(spoilt.pieces, c.pieces) << c.what;
        EXPECT_EQ(spoilt.gapMs, c.gapMs) << c.what;
        EXPECT_FALSE(spoilt.reset) << c.what;
        // The same device is asked again without clearing faults, so a fault that failed to count
        // down would show here.
        const Output next = core.handleFrame(get.data(), get.size());
        EXPECT_EQ(next.messages, std::vector<Bytes>{good}) << c.what << ": the fault spoils one request";
        EXPECT_EQ(next.delayMs, 0) << c.what;
        EXPECT_TRUE(next.pieces.empty()) << c.what;
    }
}

TEST(DeviceId, carriesTheStatusRecordAsBase64AndHasAUsbLengthPrefix)
{
    DeviceCore core;
    StatusRecord st;
    // Bytes 0, 1, 2 encode to AAEC and 3, 4, 5 to AwQF, which gives the prefix expected below.
    st.byteAt(0, 0).byteAt(1, 1).byteAt(2, 2).byteAt(3, 3).byteAt(4, 4).byteAt(5, 5);
    core.setStatus(st);
    core.setDeviceIdFields({{"MFG", "Zelmar"}, {"MDL", "SIM-M1000"}});
    std::string id = core.deviceId();
    // With start position 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(id.rfind("MFG:Zelmar;MDL:SIM-M1000;STS:AAECAwQF", 0), 0u);
    size_t sts = id.find("STS:");
    // The 4 is the STS: tag and the 1 the closing semicolon. 108 / 3 * 4 = 144, with no padding.
    EXPECT_EQ(id.size() - sts - 4 - 1, 144u) << "108 bytes are 144 characters";
    EXPECT_EQ(id.back(), ';');

    auto block = usb_device_id_block(id);
    // The length has its high byte first and counts its own two bytes. Passing false below gives
    // the other form, which counts the ID alone.
    EXPECT_EQ((block[0] << 8) | block[1], int(id.size() + 2));
    auto bare = usb_device_id_block(id, false);
    EXPECT_EQ((bare[0] << 8) | bare[1], int(id.size()));
}

TEST(UsbEndpoint, controlTransfersReachTheCommandPathAndTheDeviceId)
{
    DeviceCore core;
    core.setVersionText("V1.9");
    core.setDeviceIdFields({{"MDL", "SIM"}});
    // Without the status record the ID is just the 8 characters of MDL:SIM; and its length can be
    // checked by hand.
    core.setDeviceIdHasStatus(false);
    UsbControlEndpoint usb(&core);
    auto get = request(263, 0, {});
    uint8_t in[64] = {};

    EXPECT_EQ(usb.controlTransfer(0xC1, 0, 0, 0, in, 12), UsbControlEndpoint::kErrorTimeout)
        << "nothing to say before a request";
    // The setup fields repeat the first three magic bytes, 0x4D and 0x3C2B, while the data still
    // carries the complete frame. Success returns the number of bytes sent.
    EXPECT_EQ(usb.controlTransfer(0x41, 0x4D, 0x3C2B, 0, get.data(), uint16_t(get.size())), int(get.size()));
    EXPECT_EQ(usb.controlTransfer(0xC1, 0, 0, 0, in, 64), 12);
    EXPECT_EQ(in[8], kTypeData);

    // A short buffer gets the first bytes; a new request drops an unread answer.
    core.setFault(263, 0, Fault::busy(2, 7));
    usb.controlTransfer(0x41, 0x4D, 0x3C2B, 0, get.data(), uint16_t(get.size()));
    // Two busy messages and the real answer wait to be read. The fault is then used up, so the
    // next request leaves a single answer.
    EXPECT_EQ(usb.pendingAnswers(), 3);
    usb.controlTransfer(0x41, 0x4D, 0x3C2B, 0, get.data(), uint16_t(get.size()));
    EXPECT_EQ(usb.pendingAnswers(), 1);
    EXPECT_EQ(usb.controlTransfer(0xC1, 0, 0, 0, in, 4), 4);

    // The result is the 2 length bytes plus the 8 characters of the ID, and the length field says
    // 10 as well.
    EXPECT_EQ(usb.controlTransfer(0xA1, 0, 1, 0, in, 64), 2 + 8);
    EXPECT_EQ((in[0] << 8) | in[1], 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(in + 2), 8), "MDL:SIM;");

    core.setFault(263, 0, Fault::reset());
    EXPECT_EQ(usb.controlTransfer(0x41, 0x4D, 0x3C2B, 0, get.data(), uint16_t(get.size())),
              UsbControlEndpoint::kErrorNoDevice);
    // The reset outlasts the request that set it off: the device ID read fails too, until
    // reattach() is called.
    EXPECT_EQ(usb.controlTransfer(0xA1, 0, 1, 0, in, 64), UsbControlEndpoint::kErrorNoDevice);
    usb.reattach();
    EXPECT_EQ(usb.controlTransfer(0x40, 1, 0, 0, in, 0), UsbControlEndpoint::kErrorPipe) << "unknown requests stall";
}

}  // namespace
