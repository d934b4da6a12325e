/*
 * Builds PCM wave format descriptions, turns the recorder's error codes into messages for the
 * user, and formats a count of seconds as hours, minutes and seconds.
 */
#include "core/tools/WaveRecorder.h"

namespace qm {

WaveFormat WaveFormat::pcm(int bitsPerSample, int samplesPerSec, int channels)
{
    WaveFormat f;
    // Tag 1 is the PCM format tag of the wave format header.
    f.formatTag = 1;
    f.channels = quint16(channels);
    f.samplesPerSec = quint32(samplesPerSec);
    f.bitsPerSample = quint16(bitsPerSample);
    // One block is one sample frame across all channels: 16-bit stereo gives 4 bytes, so 44100
    // samples per second give 176400 bytes per second.
    f.blockAlign = quint16(channels * bitsPerSample / 8);
    f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
    // PCM carries no extra format bytes.
    f.cbSize = 0;
    return f;
}

QString WaveRecorder::errorText(int error) const
{
    switch (error) {
    case WaveNoError:
        return QStringLiteral("No error.");
    case WaveNoDevice:
        return QStringLiteral("No sound device: the device is missing or was unplugged.");
    case WaveDeviceBusy:
        return QStringLiteral("The sound device is busy or cannot be opened.");
    case WaveCannotWriteFile:
        return QStringLiteral("Cannot write the file (the folder is missing or not writable).");
    case WaveFormatNotSupported:
        return QStringLiteral("The format is not supported by the device.");
    case WaveCannotReadFile:
        return QStringLiteral("Cannot read the file as a PCM wave file.");
    case WaveDeviceLost:
        return QStringLiteral("The sound device was lost while recording; the file holds what "
                              "was recorded until then.");
    case WaveDiskFull:
        return QStringLiteral("The disk is full; the file holds what fit.");
    case WaveBusyRecording:
        return QStringLiteral("A recording is already running.");
    // Any other code is shown with its number, such as "Unknown error 42.".
    default:
        return QStringLiteral("Unknown error %1.").arg(error);
    }
}

QString WaveRecorder::formatSeconds(int seconds)
{
    // Negative counts show as 0:00:00.
    seconds = qMax(0, seconds);
    // Only minutes and seconds are padded to two digits: 3725 gives "1:02:05", and 36000 gives
    // "10:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace qm
