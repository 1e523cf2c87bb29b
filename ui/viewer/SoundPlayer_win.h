// Plays PCM samples held in memory on the default sound device, in the background, and tells
// a window when they have been played (MM_WOM_DONE).
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstddef>

#include "preview/WavSound.h"

class SoundPlayer {
public:
    SoundPlayer() = default;
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Whether the system has a device to play sounds on.
    static bool HasDevice();

    // Starts playing `size` bytes of samples at `samples`, which stay where they are until
    // the sound ends or Stop; false when the device refuses the format (or there is none).
    bool Play(HWND notify, const WavFormat& format, const unsigned char* samples, size_t size);
    // Stops, if it plays; the device is given back at once.
    void Stop();
    // Called on MM_WOM_DONE from `device`: the device is given back, if it is this one's.
    void Done(HWAVEOUT device) {
        if (device == device_) Stop();
    }
    bool Playing() const { return device_ != nullptr; }

private:
    HWAVEOUT device_ = nullptr;
    WAVEHDR header_ = {};
};
