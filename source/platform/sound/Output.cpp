// The outputs of the mixer: SDL2 audio, and the null outputs (real-time and
// offline) that have no device.
#include <SDL.h>

#include "brisvel/kernel/Kernel.h"
#include "platform/sound/SoundInternal.h"

namespace sound {

namespace {

// SDL audio: a float stereo device whose callback runs the mixer. SDL holds the
// device lock while the callback runs; every call that touches the mixer's state
// takes the same lock (System::lock), so that is the only state the two threads
// share. The callback never allocates: the mixer's scratch is made at System_Init.
class SdlOutput : public Output {
public:
    ~SdlOutput() override { close(); }

    Result open(System* system, int sampleRate) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            brisvel::Kernel_Log("sound: SDL audio could not start: %s", SDL_GetError());
            return kErrOutputInit;
        }
        SDL_AudioSpec want;
        SDL_AudioSpec have;
        SDL_zero(want);
        SDL_zero(have);
        want.freq = sampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlOutput::Callback;
        want.userdata = system;
        // No changes allowed: SDL converts to the device's own format.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            brisvel::Kernel_Log("sound: could not open an audio device: %s", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return kErrOutputInit;
        }
        brisvel::Kernel_Log("sound: audio device open (%s, %d Hz, %d frames)", SDL_GetCurrentAudioDriver(),
                            have.freq, int(have.samples));
        SDL_PauseAudioDevice(device, 0);
        return kOk;
    }

    void close() override {
        if (device == 0) return;
        SDL_CloseAudioDevice(device);  // waits for a running callback
        device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void lock() override {
        if (device) SDL_LockAudioDevice(device);
    }
    void unlock() override {
        if (device) SDL_UnlockAudioDevice(device);
    }
    OutputType type() const override { return kOutputSdl; }

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int len) {
        System* system = static_cast<System*>(userdata);
        int frames = len / int(2 * sizeof(float));
        system->render(reinterpret_cast<float*>(stream), frames);
    }

    SDL_AudioDeviceID device = 0;
};

// No device: the mixer runs on the calling thread, from System_Update (the
// real-time null output) or from System_RenderOffline.
class NullOutput : public Output {
public:
    explicit NullOutput(OutputType t) : outputType(t) {}
    Result open(System*, int) override { return kOk; }
    void close() override {}
    OutputType type() const override { return outputType; }

private:
    OutputType outputType;
};

}  // namespace

Output* CreateSdlOutput() { return new SdlOutput(); }
Output* CreateNullOutput(OutputType type) { return new NullOutput(type); }

}  // namespace sound
