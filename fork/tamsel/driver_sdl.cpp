// The Linux output: SDL's audio device, opened by this module itself (the
// audio subsystem is independent of the window port's video use of SDL).

#include <SDL.h>

#include <mutex>

#include "fork/tamsel/tamsel.hpp"
#include "internal/core/format.hpp"

namespace tamsel {
namespace {

class sdlContext final : public driver {
public:
    ~sdlContext() override {
        if (dev != 0) SDL_CloseAudioDevice(dev);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Runs on the context's chooser thread, which ends once a driver is
    // chosen: SDL's data for that thread (its error text) is freed here, as
    // SDL does not free it when the thread ends.
    static hw::Result<std::unique_ptr<driver>> create(int sampleRate, int channelCount, mux::Mux& m,
                                                      int bufferBytes) {
        auto r = open(sampleRate, channelCount, m, bufferBytes);
        SDL_TLSCleanup();
        return r;
    }

    void Suspend() override { SDL_PauseAudioDevice(dev, 1); }
    void Resume() override { SDL_PauseAudioDevice(dev, 0); }
    std::optional<hw::Error> Err() override { return err.Load(); }

private:
    explicit sdlContext(mux::Mux& m) : m(m) {}

    static hw::Result<std::unique_ptr<driver>> open(int sampleRate, int channelCount, mux::Mux& m, int bufferBytes) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return hw::Fail(hw::Error::Wrapping(hw::Sprintf("tamsel: SDL audio: %s", SDL_GetError()),
                                                hw::Error(deviceNotFoundError())));
        }
        auto d = std::unique_ptr<sdlContext>(new sdlContext(m));
        SDL_AudioSpec want{}, have{};
        want.freq = sampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(channelCount);
        // The requested buffer in frames, else about 20 ms.
        int frames = bufferBytes > 0 ? bufferBytes / (4 * channelCount) : sampleRate / 50;
        Uint16 samples = 256;
        while (samples < frames && samples < 16384) samples = static_cast<Uint16>(samples * 2);
        want.samples = samples;
        want.callback = &sdlContext::callback;
        want.userdata = d.get();
        // No changes allowed: SDL converts to whatever the device takes.
        d->dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (d->dev == 0) {
            std::string why = SDL_GetError();
            if (SDL_GetNumAudioDevices(0) <= 0) {
                return hw::Fail(hw::Error::Wrapping(hw::Sprintf("tamsel: SDL audio: %s", why),
                                                    hw::Error(deviceNotFoundError())));
            }
            return hw::Fail(hw::Error(hw::Sprintf("tamsel: SDL audio: %s", why)));
        }
        SDL_PauseAudioDevice(d->dev, 0);
        return std::unique_ptr<driver>(std::move(d));
    }

    static void callback(void* userdata, Uint8* stream, int len) {
        auto* self = static_cast<sdlContext*>(userdata);
        self->m.ReadFloat32s(std::span(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / 4));
    }

    mux::Mux& m;
    SDL_AudioDeviceID dev = 0;
    atomicError err;
};

const driverCandidate candidates[] = {{"SDL", &sdlContext::create}};

}  // namespace

std::span<const driverCandidate> platformDrivers() { return candidates; }

}  // namespace tamsel
