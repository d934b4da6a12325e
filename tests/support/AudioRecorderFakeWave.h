/*
 * Provides a WaveRecorder double that logs each control call as a line in calls. It answers from
 * public fields the test sets beforehand: devices for inputs, recordResult, playResult and
 * stopResult for return codes, and paused, position and seconds for state. Nothing here emits a
 * signal or touches a file. The test fills the fields, runs the code under test, then compares
 * calls and lastFormat.
 */
#pragma once

#include "core/tools/WaveRecorder.h"

#include <QStringList>

namespace qm::test {

// A wave recorder that records the calls it gets and answers as the test set it.
class AudioRecorderFakeWave final : public WaveRecorder {
    Q_OBJECT
public:
    using WaveRecorder::WaveRecorder;

    int deviceCount(WaveDeviceKind kind) const override
    {
        // Only inputs are listed; the output count is 0 whatever devices holds.
        return kind == WaveDeviceKind::Input ? int(devices.size()) : 0;
    }
    WaveDeviceInfo deviceInfo(int index, WaveDeviceKind) const override
    {
        // An out-of-range index gives a default WaveDeviceInfo.
        return devices.value(index);
    }
    void setMeterIn(bool on) override
    {
        calls << QStringLiteral("MeterIn=%1").arg(on);
        m_meterIn = on;
    }
    bool meterIn() const override { return m_meterIn; }
    void preScreenClose() override { calls << QStringLiteral("PreScreenClose"); }
    int recordStart(int device, const QString &path, const WaveFormat &format,
                    int bufferBytes) override
    {
        calls << QStringLiteral("RecordStart %1 %2 %3").arg(device).arg(path).arg(bufferBytes);
        // The format is kept in lastFormat, since the log line holds only the device, path and
        // buffer size.
        lastFormat = format;
        return recordResult;
    }
    void recordPause() override { calls << QStringLiteral("RecordPause"); }
    void recordUnPause() override { calls << QStringLiteral("RecordUnPause"); }
    void recordStop() override { calls << QStringLiteral("RecordStop"); }
    bool isRecordPaused() const override { return paused; }
    WaveInfo waveInfo(const QString &) const override
    {
        // Only secondsLength is filled; the other WaveInfo fields keep their defaults.
        WaveInfo info;
        info.secondsLength = secondsLength;
        return info;
    }
    bool isPlaying() const override { return playing; }
    int playStart(const QString &path, int device, int bufferBytes) override
    {
        calls << QStringLiteral("PlayStart %1 %2 %3").arg(path).arg(device).arg(bufferBytes);
        // playing turns on only when the preset result is 0, so a failing start leaves it
        // unchanged.
        if (playResult == 0)
            playing = true;
        return playResult;
    }
    void playPause() override { calls << QStringLiteral("PlayPause"); }
    void playUnPause() override { calls << QStringLiteral("PlayUnPause"); }
    int playStop() override
    {
        calls << QStringLiteral("PlayStop");
        // playStop clears playing whatever stopResult holds.
        playing = false;
        return stopResult;
    }
    int playPosition() const override { return position; }
    int playSeconds() const override { return seconds; }
    // Maps each code to "E" plus its number, so every code has non-empty text.
    QString errorText(int error) const override { return QStringLiteral("E%1").arg(error); }
    void closeDevices() override { calls << QStringLiteral("CloseDevices"); }

    QList<WaveDeviceInfo> devices;
    QStringList calls;
    WaveFormat lastFormat;
    int recordResult = 0;
    int playResult = 0;
    int stopResult = 0;
    bool paused = false;
    bool playing = false;
    int secondsLength = 0;
    int position = 0;
    int seconds = 0;

private:
    bool m_meterIn = false;
};

} // namespace qm::test
