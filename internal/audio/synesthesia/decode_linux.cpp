// Ogg Vorbis, FLAC and the ffmpeg converter on Linux.

#include <FLAC/stream_decoder.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fork/drovik/audio/vorbis/vorbis.hpp"
#include "internal/audio/synesthesia/decode.hpp"
#include "internal/core/format.hpp"

namespace hw::synesthesia {

namespace {

// State the libFLAC callbacks share with decodeFLAC through the void pointer. The song's bytes are
// borrowed, pcm grows as frames arrive, and error and tooLong carry the details of a failure out
// of the callbacks, which have no other way to report them.
struct flacState {
    std::span<const std::byte> data;
    size_t pos = 0;
    std::vector<std::byte> pcm;
    int64_t cap = 0;
    bool tooLong = false;
    unsigned channels = 0, bits = 0, rate = 0;
    std::string error;
};

FLAC__StreamDecoderReadStatus flacRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* p) {
    auto& s = *static_cast<flacState*>(p);
    if (s.pos >= s.data.size()) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    size_t n = std::min(*bytes, s.data.size() - s.pos);
    std::memcpy(buffer, s.data.data() + s.pos, n);
    s.pos += n;
    *bytes = n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// Scaling brings these widths to 16 bits: an 8-bit 100 becomes 25,600 and a 24-bit 8,388,607
// becomes 32,767. The clamp makes the later cast to int16_t lossless.
int32_t to16(int32_t v, unsigned bits) {
    switch (bits) {
    case 8: v = v * 256; break;
    case 24: v >>= 8; break;
    case 32: v >>= 16; break;
    default: break;  // 16, and other widths unshifted
    }
    return std::clamp<int32_t>(v, -32768, 32767);
}

FLAC__StreamDecoderWriteStatus flacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const buffer[], void* p) {
    auto& s = *static_cast<flacState*>(p);
    unsigned bits = frame->header.bits_per_sample ? frame->header.bits_per_sample : s.bits;
    const FLAC__int32* left = buffer[0];
    // A mono song has its one channel written to both sides; of more than two channels only the
    // first two are kept.
    const FLAC__int32* right = frame->header.channels > 1 ? buffer[1] : buffer[0];
    size_t at = s.pcm.size();
    // The limit is checked before pcm grows. Aborting makes the decoder's step fail, and tooLong
    // lets decodeFLAC tell this from a damaged frame.
    if (int64_t(at + size_t(frame->header.blocksize) * 4) > s.cap) {
        s.tooLong = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    s.pcm.resize(at + size_t(frame->header.blocksize) * 4);
    for (unsigned i = 0; i < frame->header.blocksize; ++i) {
        int16_t l = int16_t(to16(left[i], bits)), r = int16_t(to16(right[i], bits));
        std::memcpy(&s.pcm[at + size_t(i) * 4], &l, 2);
        std::memcpy(&s.pcm[at + size_t(i) * 4 + 2], &r, 2);
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void flacMeta(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* p) {
    auto& s = *static_cast<flacState*>(p);
    if (m->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    s.channels = m->data.stream_info.channels;
    s.bits = m->data.stream_info.bits_per_sample;
    s.rate = m->data.stream_info.sample_rate;
    // The starting limit assumed 48 kHz; the stream's own rate replaces it, so 96 kHz allows
    // 230,400,000 bytes for the same 600 seconds.
    s.cap = maxSongSeconds * int64_t(s.rate ? s.rate : 48000) * 4;
}

void flacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* p) {
    auto& s = *static_cast<flacState*>(p);
    // Only the first error is kept, and decodeFLAC gives up on it even where libFLAC could find
    // the next frame.
    if (s.error.empty()) s.error = FLAC__StreamDecoderErrorStatusString[status];
}

// Owns a folder and deletes it with its contents when it goes out of scope. A copy would delete
// the same folder too, so it must not be copied.
struct tempDir {
    std::filesystem::path path;
    ~tempDir() {
        if (path.empty()) return;
        std::error_code ec;
        // The error_code form does not throw on a failed removal, which in a destructor would end
        // the program.
        std::filesystem::remove_all(path, ec);
    }
};

// Runs the program with its output and error into outFile; stops it when the
// context is cancelled. Gives the failure, if any.
std::optional<Error> runCommandContext(const Context& ctx, const char* program, const std::vector<std::string>& args,
                                       const std::string& outFile, bool& cancelledFirst) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Close-on-exec keeps these descriptors out of the program; the copies dup2 makes on 0, 1 and
    // 2 do not inherit that flag and stay open.
    int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return Error(Sprintf("cannot open output log: %s", std::strerror(errno)));
    int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t pid = ::fork();
    // The child takes its input from /dev/null and runs the program found through PATH. If execvp
    // returns it has failed, and _exit leaves with 127 without running the exit handlers copied
    // from the parent.
    if (pid == 0) {
        ::dup2(devnull, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execvp(program, argv.data());
        ::_exit(127);
    }
    ::close(out);
    if (devnull >= 0) ::close(devnull);
    if (pid < 0) return Error(Sprintf("fork: %s", std::strerror(errno)));
    int status = 0;
    for (;;) {
        // Polling without blocking, with 5 ms between tries, leaves room to notice a cancellation
        // while the program runs.
        pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) return Error(Sprintf("wait: %s", std::strerror(errno)));
        if (ctx.Err()) {
            // The flag tells the caller that the cancellation stopped the program. The blocking
            // wait after the kill reaps it, so it no longer runs when the temporary folder is
            // removed.
            cancelledFirst = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return Error("signal: killed");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return Error("executable file not found in $PATH");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    if (WIFEXITED(status)) return Error(Sprintf("exit status %d", int64_t(WEXITSTATUS(status))));
    return Error(Sprintf("signal %d", int64_t(WTERMSIG(status))));
}

std::string trimmed(std::string s) {
    auto ws = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!s.empty() && ws(s.back())) s.pop_back();
    size_t i = 0;
    while (i < s.size() && ws(s[i])) ++i;
    return s.substr(i);
}

Result<std::vector<std::byte>> readFileContext(const Context& ctx, const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return Fail(Errorf("open %s: no such file", p.string()));
    std::vector<std::byte> out;
    std::vector<char> buf(1 << 16);
    // The extra 1 MiB leaves room for the WAV header and other chunks; readAllContext later
    // applies the exact limit to the samples.
    const int64_t cap = maxSongSeconds * 48000 * 4 + (1 << 20);
    for (;;) {
        if (auto e = ctx.Err()) return Fail(*e);
        in.read(buf.data(), std::streamsize(buf.size()));
        // The last read is usually short and sets the stream's failure state, so its bytes are
        // counted and kept before that state ends the loop.
        auto n = in.gcount();
        const auto* b = reinterpret_cast<const std::byte*>(buf.data());
        out.insert(out.end(), b, b + n);
        if (int64_t(out.size()) > cap) return Fail(Errorf("song longer than %d seconds", maxSongSeconds));
        if (auto e = ctx.Err()) return Fail(*e);
        if (!in) break;
    }
    if (in.bad()) return Fail(Errorf("read %s failed", p.string()));
    return out;
}

}  // namespace

Result<DecodedAudio> decodeOgg(const Context& ctx, std::span<const std::byte> data) {
    auto s = drovik::audio::vorbis::DecodeWithoutResampling(std::make_shared<tamsel::mux::BytesReader>(data));
    if (!s) return Fail(Errorf("ogg decode: %w", s.error()));
    int64_t rate = (*s)->SampleRate();
    auto pcm = readAllContext(ctx, **s, rate);
    if (!pcm) {
        if (pcm.error().Is(ErrCanceled())) return Fail(pcm.error());
        return Fail(Errorf("ogg read: %w", pcm.error()));
    }
    return finishDecoded(ctx, std::move(*pcm), rate);
}

Result<DecodedAudio> decodeFLAC(const Context& ctx, std::span<const std::byte> data) {
    flacState st;
    st.data = data;
    st.cap = maxSongSeconds * 48000 * 4;
    FLAC__StreamDecoder* dec = FLAC__stream_decoder_new();
    if (dec == nullptr) return Fail(Error("flac decode: out of memory"));
    // Finishes and frees the decoder on every return. It is declared after st, so it is destroyed
    // first and the callbacks' state outlives the decoder.
    struct closer {
        FLAC__StreamDecoder* d;
        ~closer() {
            FLAC__stream_decoder_finish(d);
            FLAC__stream_decoder_delete(d);
        }
    } close{dec};
    if (FLAC__stream_decoder_init_stream(dec, flacRead, nullptr, nullptr, nullptr, nullptr, flacWrite, flacMeta,
                                         flacError, &st) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return Fail(Error("flac decode: cannot start the decoder"));
    // All three values still at zero mean that no usable STREAMINFO block arrived, which is
    // reported as not being FLAC; a block lacking only the channels or the bits fails below.
    if (!FLAC__stream_decoder_process_until_end_of_metadata(dec) || (st.rate == 0 && st.channels == 0 && st.bits == 0)) {
        std::string why = st.error.empty() ? "not a FLAC stream" : st.error;
        return Fail(Error(Sprintf("flac decode: %s", why)));
    }
    if (st.channels == 0 || st.bits == 0) return Fail(Error("flac: invalid stream info"));
    for (;;) {
        if (auto e = ctx.Err()) return Fail(*e);
        if (FLAC__stream_decoder_get_state(dec) == FLAC__STREAM_DECODER_END_OF_STREAM) break;
        bool ok = FLAC__stream_decoder_process_single(dec);
        // This comes before the test of ok, because the abort for length makes ok false as well.
        if (st.tooLong) return Fail(Errorf("song longer than %d seconds", maxSongSeconds));
        if (!ok || !st.error.empty()) {
            std::string why = st.error.empty() ? FLAC__stream_decoder_get_resolved_state_string(dec) : st.error;
            return Fail(Error(Sprintf("flac frame: %s", why)));
        }
    }
    return finishDecoded(ctx, std::move(st.pcm), st.rate);
}

Result<DecodedAudio> decodeConverted(const Context& ctx, std::span<const std::byte> data) {
    // A private folder of our own: nobody else can plant or read the files,
    // and ffmpeg never has to overwrite anything.
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "synesthesia_XXXXXX").string();
    // mkdtemp writes the folder's final name over the X's, so it needs a writable buffer ending in
    // a zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        return Fail(Errorf("m4a: write temp: %w", Error(Sprintf("mkdtemp: %s", std::strerror(errno)))));
    tempDir dir{name.data()};
    const auto in = dir.path / "synesthesia_input.m4a";
    const auto out = dir.path / "synesthesia_input.m4a.wav";
    const auto log = dir.path / "ffmpeg.log";
    {
        if (auto e = ctx.Err()) return Fail(*e);
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        // Closing first flushes the stream, so a full disk shows up in the check and ffmpeg sees a
        // complete file.
        f.close();
        if (!f) return Fail(Errorf("m4a: write temp: %w", Error(Sprintf("write %s failed", in.string()))));
    }
    if (auto e = ctx.Err()) return Fail(*e);
    // ffmpeg delivers 48 kHz stereo, so finishDecoded has nothing to resample. -nostdin keeps it
    // from reading input and -n makes it fail rather than overwrite.
    const std::vector<std::string> args = {"-nostdin", "-n", "-i", in.string(), "-ar", "48000", "-ac", "2",
                                           "-f", "wav", out.string()};
    bool cancelledFirst = false;
    if (auto fail = runCommandContext(ctx, "ffmpeg", args, log.string(), cancelledFirst)) {
        if (cancelledFirst && ctx.Err()) return Fail(*ctx.Err());
        std::string output;
        if (std::ifstream lf(log, std::ios::binary); lf) output.assign(std::istreambuf_iterator<char>(lf), {});
        Error inner = Errorf("%s: %w (output: %s)", "ffmpeg", *fail, trimmed(output));
        return Fail(Errorf("m4a: ffmpeg not found or failed: %w (install ffmpeg or use MP3/FLAC)", inner));
    }
    auto wav = readFileContext(ctx, out);
    if (!wav) {
        if (wav.error().Is(ErrCanceled())) return Fail(wav.error());
        return Fail(Errorf("m4a: read converted wav: %w", wav.error()));
    }
    return decodeWAV(ctx, *wav);
}

}  // namespace hw::synesthesia
