/*
 * Play opens the default device, prepares header_ over the caller's samples and queues it; Stop
 * undoes these steps in reverse. A non-null device_ means the device is held, and Stop, Done and
 * Playing all go by it.
 */
#include "ui/viewer/SoundPlayer_win.h"

SoundPlayer::~SoundPlayer() { Stop(); }

bool SoundPlayer::HasDevice() { return waveOutGetNumDevs() > 0; }

bool SoundPlayer::Play(HWND notify, const WavFormat& f, const unsigned char* samples, size_t size) {
    // Frees the device and header_ of an earlier sound before both are used again.
    Stop();
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = f.channels;
    format.nSamplesPerSec = f.samplesPerSecond;
    format.wBitsPerSample = f.bitsPerSample;
    format.nBlockAlign = f.blockAlign;
    // Computed, not taken from the file, which may say anything.
    format.nAvgBytesPerSec = f.samplesPerSecond * f.blockAlign;
    if (waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(notify), 0,
                    CALLBACK_WINDOW) != MMSYSERR_NOERROR) {
        device_ = nullptr;
        return false;
    }
    header_ = {};
    header_.lpData = reinterpret_cast<LPSTR>(const_cast<unsigned char*>(samples));
    header_.dwBufferLength = DWORD(size);
    if (waveOutPrepareHeader(device_, &header_, sizeof header_) != MMSYSERR_NOERROR ||
        waveOutWrite(device_, &header_, sizeof header_) != MMSYSERR_NOERROR) {
        Stop();
        return false;
    }
    return true;
}

void SoundPlayer::Stop() {
    if (!device_) return;
    // Hands a buffer still queued back to the program; until then it can be neither unprepared nor
    // the device closed.
    waveOutReset(device_);
    if (header_.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &header_, sizeof header_);
    waveOutClose(device_);
    device_ = nullptr;
    header_ = {};
}
