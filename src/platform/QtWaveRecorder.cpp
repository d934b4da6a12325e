#include "platform/QtWaveRecorder.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>

#include <algorithm>
#include <climits>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace qm {

namespace {

constexpr int kMeterTop = 120;
constexpr int kRampMs = 5;
// A capture that brings nothing for this long has lost its device (the sound server went
// away, the device was unplugged and nothing took its place).
constexpr int kSilentDeviceMs = 2000;
// Before its first sound a device may take longer: a sound server that had the device idle
// starts it at its own pace (two seconds and more under load).
constexpr int kFirstSoundMs = 10000;
constexpr int kWatchdogMs = 250;

QAudioFormat audioFormatOf(const WaveFormat &format)
{
    QAudioFormat f;
    f.setSampleRate(int(format.samplesPerSec));
    f.setChannelCount(format.channels);
    f.setSampleFormat(format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return f;
}

// The peak of a block on the meter's scale.
int peakLevel(const QByteArray &data, QAudioFormat::SampleFormat sampleFormat)
{
    int peak = 0;
    if (sampleFormat == QAudioFormat::UInt8) {
        for (char c : data)
            peak = qMax(peak, qAbs(int(quint8(c)) - 128) * 256);
    } else {
        const auto *s = reinterpret_cast<const qint16 *>(data.constData());
        for (qsizetype i = 0; i < data.size() / 2; ++i)
            peak = qMax(peak, qAbs(int(s[i])));
    }
    return qMin(kMeterTop, int(std::lround(double(peak) * kMeterTop / 32768.0)));
}

// Scales the first `count` frames of `data` by a linear ramp of `total` steps starting at step
// `from`: rising from silence (`up`) or falling to it.
void ramp(QByteArray &data, QAudioFormat::SampleFormat sampleFormat, int channels, int count,
          int from, int total, bool up)
{
    const int bytes = sampleFormat == QAudioFormat::UInt8 ? 1 : 2;
    const int frames = int(data.size() / (bytes * channels));
    for (int f = 0; f < count && f < frames; ++f) {
        const int step = from + f;
        const double gain = up ? double(step) / double(qMax(1, total))
                               : double(total - 1 - step) / double(qMax(1, total));
        for (int c = 0; c < channels; ++c) {
            const qsizetype at = qsizetype(f) * channels + c;
            if (bytes == 1) {
                auto *p = reinterpret_cast<quint8 *>(data.data()) + at;
                *p = quint8(128 + std::lround((int(*p) - 128) * gain));
            } else {
                auto *p = reinterpret_cast<qint16 *>(data.data()) + at;
                *p = qint16(std::lround(*p * gain));
            }
        }
    }
}

} // namespace

QtWaveRecorder::QtWaveRecorder(QObject *parent)
    : WaveRecorder(parent), m_devices(new QMediaDevices(this))
{
    connect(m_devices, &QMediaDevices::audioInputsChanged, this,
            &QtWaveRecorder::checkInputStillThere);
    m_watchdog.setInterval(kWatchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, &QtWaveRecorder::checkInputStillThere);
}

QtWaveRecorder::~QtWaveRecorder()
{
    closeDevices();
    // A stopped source waits for its deleteLater, and a source's destructor runs the event loop:
    // left to ~QObject, it would deliver this recorder's queued events ("done") to an object
    // already half destroyed. The sources go now, while the recorder is whole, and nothing
    // queued for it is delivered after.
    QCoreApplication::removePostedEvents(this);
    for (QAudioSource *source : findChildren<QAudioSource *>(Qt::FindDirectChildrenOnly)) {
        source->disconnect(this);
        delete source;
    }
    QCoreApplication::removePostedEvents(this);
}

int QtWaveRecorder::deviceCount(WaveDeviceKind kind) const
{
    return int(kind == WaveDeviceKind::Input ? QMediaDevices::audioInputs().size()
                                             : QMediaDevices::audioOutputs().size());
}

WaveDeviceInfo QtWaveRecorder::deviceInfo(int index, WaveDeviceKind kind) const
{
    const QList<QAudioDevice> list = kind == WaveDeviceKind::Input ? QMediaDevices::audioInputs()
                                                                   : QMediaDevices::audioOutputs();
    if (index < 0 || index >= list.size())
        return {};
    // The channels the device records in by itself; the maximum a sound server accepts (32 on
    // PulseAudio) says nothing about the microphone.
    const int preferred = list[index].preferredFormat().channelCount();
    return {list[index].description(),
            preferred > 0 ? preferred : list[index].maximumChannelCount()};
}

int QtWaveRecorder::recordStart(int device, const QString &path, const WaveFormat &format,
                                int bufferBytes)
{
    if (m_source)
        return WaveBusyRecording;
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (device < 0 || device >= inputs.size())
        return WaveNoDevice;
    if (format.formatTag != 1 || (format.bitsPerSample != 8 && format.bitsPerSample != 16))
        return WaveFormatNotSupported;
    const QAudioFormat audioFormat = audioFormatOf(format);
    if (!inputs[device].isFormatSupported(audioFormat))
        return WaveFormatNotSupported;
    const QFileInfo target(path);
    // A new account may have no Music folder yet: the destination's folder is made.
    if (!path.isEmpty())
        QDir().mkpath(target.absolutePath());
    if (path.isEmpty() || !QFileInfo(target.absolutePath()).isWritable() ||
        (target.exists() && !target.isWritable()))
        return WaveCannotWriteFile;

    auto *source = new QAudioSource(inputs[device], audioFormat, this);
    // A block of at least a tenth of a second keeps the capture from starving.
    source->setBufferSize(qMax(bufferBytes, audioFormat.bytesForDuration(100000)));
    // Pulse gives a capture two seconds of buffer when asked for none: that much sound would
    // arrive after a pause. Ask for a short one for this stream only.
    const QByteArray latency = qgetenv("PULSE_LATENCY_MSEC");
    qputenv("PULSE_LATENCY_MSEC", latency.isEmpty() ? QByteArray("40") : latency);
    m_clock.start();
    QIODevice *captured = source->start();
    if (latency.isEmpty())
        qunsetenv("PULSE_LATENCY_MSEC");
    if (!captured || source->error() != QAudio::NoError) {
        delete source;
        return WaveDeviceBusy;
    }
    switch (m_file.open(QFile::encodeName(path).toStdString(), format.bitsPerSample,
                        int(format.samplesPerSec), format.channels)) {
    case WaveRecorderFile::OpenResult::Ok:
        break;
    case WaveRecorderFile::OpenResult::Unsupported:
        delete source;
        return WaveFormatNotSupported;
    case WaveRecorderFile::OpenResult::CannotWrite:
        delete source;
        return WaveCannotWriteFile;
    }
    m_source = source;
    m_captured = captured;
    m_inputDevice = inputs[device];
    m_format = audioFormat;
    m_held.clear();
    m_partialFrame.clear();
    m_paused = false;
    m_pausedSpans.clear();
    m_framesIn = 0;
    m_originNs = 0;
    m_originKnown = false;
    m_fadeInLeft = 0;
    m_rampFrames = qMax(1, int(format.samplesPerSec) * kRampMs / 1000);
    connect(m_captured, &QIODevice::readyRead, this, &QtWaveRecorder::readCaptured);
    m_sinceData.start();
    m_watchdog.start();
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError)
            endRecording(WaveDeviceLost);
    });
    return WaveNoError;
}

void QtWaveRecorder::readCaptured()
{
    if (!m_captured)
        return;
    const QByteArray data = m_captured->readAll();
    if (data.isEmpty())
        return;
    m_sinceData.restart();
    takeCaptured(data);
}

qint64 QtWaveRecorder::frameAt(qint64 wallNs) const
{
    const qint64 sinceOrigin = wallNs - m_originNs;
    return sinceOrigin <= 0 ? 0 : qint64(double(sinceOrigin) * m_format.sampleRate() / 1e9);
}

void QtWaveRecorder::takeCaptured(QByteArray data)
{
    const int frameBytes = m_format.bytesPerFrame();
    data.prepend(m_partialFrame);
    const qsizetype whole = data.size() / frameBytes * frameBytes;
    m_partialFrame = data.mid(whole);
    data.truncate(whole);
    if (data.isEmpty())
        return;
    if (m_meterIn && !m_paused)
        emit meterLevel(peakLevel(data, m_format.sampleFormat()));

    // A frame cannot reach us before it was captured: the earliest origin the arrivals allow is
    // the best estimate of when the first frame was taken.
    const qint64 frames = data.size() / frameBytes;
    const qint64 first = m_framesIn;
    const qint64 end = first + frames;
    m_framesIn = end;
    const qint64 origin =
        m_clock.nsecsElapsed() - qint64(double(end) * 1e9 / m_format.sampleRate());
    if (!m_originKnown || origin < m_originNs) {
        m_originNs = origin;
        m_originKnown = true;
    }

    // Keep what was captured outside the paused spans; fade out into a pause and in after it.
    qint64 at = first;
    for (const PausedSpan &span : std::as_const(m_pausedSpans)) {
        if (at >= end)
            break;
        const qint64 from = frameAt(span.fromNs);
        const qint64 to = span.toNs == kOpenSpan ? kOpenSpan : frameAt(span.toNs);
        if (to <= at)
            continue;
        if (at < from) {
            const qint64 keepEnd = qMin(end, from);
            keepCaptured(data.mid((at - first) * frameBytes, (keepEnd - at) * frameBytes),
                         keepEnd == from ? FadeOut::Yes : FadeOut::No);
            at = keepEnd;
        }
        if (at < end && at >= from) {
            at = qMin(end, to);
            if (at == to)
                m_fadeInLeft = m_rampFrames;
        }
    }
    if (at < end)
        keepCaptured(data.mid((at - first) * frameBytes), FadeOut::No);
    // Spans wholly behind what arrived are done with.
    m_pausedSpans.removeIf([this](const PausedSpan &span) {
        return span.toNs != kOpenSpan && frameAt(span.toNs) <= m_framesIn;
    });
}

void QtWaveRecorder::keepCaptured(QByteArray data, FadeOut fadeOut)
{
    const int frameBytes = m_format.bytesPerFrame();
    if (m_fadeInLeft > 0) {
        const int count = int(qMin<qint64>(m_fadeInLeft, data.size() / frameBytes));
        ramp(data, m_format.sampleFormat(), m_format.channelCount(), count,
             m_rampFrames - m_fadeInLeft, m_rampFrames, true);
        m_fadeInLeft -= count;
    }
    m_held += data;
    if (fadeOut == FadeOut::Yes) {
        const int heldFrames = int(m_held.size() / frameBytes);
        ramp(m_held, m_format.sampleFormat(), m_format.channelCount(), heldFrames, 0, heldFrames,
             false);
        const QByteArray tail = m_held;
        m_held.clear();
        writeSound(tail);
        return;
    }
    const qsizetype keep = qsizetype(m_rampFrames) * frameBytes;
    if (m_held.size() > keep) {
        const qsizetype ready = (m_held.size() - keep) / frameBytes * frameBytes;
        writeSound(m_held.left(ready));
        m_held.remove(0, ready);
    }
}

void QtWaveRecorder::writeSound(const QByteArray &data)
{
    if (data.isEmpty() || !m_file.isOpen())
        return;
    if (!m_file.write(data.constData(), std::size_t(data.size())))
        endRecording(WaveDiskFull);
}

void QtWaveRecorder::recordPause()
{
    if (!m_source || m_paused)
        return;
    readCaptured();
    // The capture keeps running; what was captured from now on is dropped when it arrives (a
    // corked stream would come back with sound from before the pause).
    m_paused = true;
    m_pausedSpans.append({m_clock.nsecsElapsed(), kOpenSpan});
}

void QtWaveRecorder::recordUnPause()
{
    if (!m_source || !m_paused)
        return;
    readCaptured();
    m_paused = false;
    if (!m_pausedSpans.isEmpty())
        m_pausedSpans.last().toNs = qMax(m_pausedSpans.last().fromNs, m_clock.nsecsElapsed());
}

void QtWaveRecorder::recordStop()
{
    if (!m_source)
        return;
    readCaptured();
    endRecording(WaveNoError);
}

void QtWaveRecorder::endRecording(int error)
{
    if (!m_source)
        return;
    m_watchdog.stop();
    QAudioSource *source = m_source;
    m_source = nullptr;
    m_captured = nullptr;
    source->disconnect(this);
    source->stop();
    source->deleteLater();
    if (error != WaveDiskFull && !m_held.isEmpty())
        m_file.write(m_held.constData(), std::size_t(m_held.size()));
    m_held.clear();
    m_file.close();
    m_paused = false;
    // The events come after the call that ended the recording has returned.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (error != WaveNoError)
                emit recordFailed(error);
            emit doneRecord();
        },
        Qt::QueuedConnection);
}

void QtWaveRecorder::checkInputStillThere()
{
    if (!m_source)
        return;
    const bool silent = m_sinceData.elapsed() > (m_originKnown ? kSilentDeviceMs : kFirstSoundMs);
    if (silent || m_source->state() == QAudio::StoppedState ||
        !QMediaDevices::audioInputs().contains(m_inputDevice)) {
        readCaptured();
        endRecording(WaveDeviceLost);
    }
}

bool QtWaveRecorder::readWave(const QString &path, QByteArray *sound, WaveFormat *format)
{
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false;
    bool ok = avformat_find_stream_info(context, nullptr) >= 0 && context->nb_streams == 1;
    const AVCodecParameters *par = ok ? context->streams[0]->codecpar : nullptr;
    ok = ok && (par->codec_id == AV_CODEC_ID_PCM_U8 || par->codec_id == AV_CODEC_ID_PCM_S16LE) &&
         par->ch_layout.nb_channels > 0 && par->sample_rate > 0;
    if (ok) {
        *format = WaveFormat::pcm(par->codec_id == AV_CODEC_ID_PCM_U8 ? 8 : 16, par->sample_rate,
                                  par->ch_layout.nb_channels);
        sound->clear();
        AVPacket *packet = av_packet_alloc();
        while (packet && av_read_frame(context, packet) >= 0) {
            sound->append(reinterpret_cast<const char *>(packet->data), packet->size);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        sound->truncate(sound->size() / format->blockAlign * format->blockAlign);
    }
    avformat_close_input(&context);
    return ok;
}

WaveInfo QtWaveRecorder::waveInfo(const QString &path) const
{
    WaveInfo info;
    QByteArray sound;
    if (!readWave(path, &sound, &info.format))
        return {};
    info.lengthMs = qint64(sound.size()) * 1000 / qMax<qint64>(1, info.format.avgBytesPerSec);
    info.secondsLength = int(info.lengthMs / 1000);
    return info;
}

bool QtWaveRecorder::isPlaying() const
{
    return m_sink &&
           (m_sink->state() == QAudio::ActiveState || m_sink->state() == QAudio::SuspendedState ||
            (m_sink->state() == QAudio::IdleState && !m_playBuffer.atEnd()));
}

int QtWaveRecorder::playStart(const QString &path, int device, int bufferBytes)
{
    Q_UNUSED(device); // the index is the input's; sound goes to the default output
    if (isPlaying())
        return WaveNoError;
    playStop();
    if (!readWave(path, &m_playSound, &m_playFormat))
        return WaveCannotReadFile;
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return WaveNoDevice;
    const QAudioFormat format = audioFormatOf(m_playFormat);
    if (!output.isFormatSupported(format))
        return WaveFormatNotSupported;
    m_playLengthUs = format.durationForBytes(qint32(qMin<qint64>(m_playSound.size(), INT_MAX)));
    m_lastPlayedUs = 0;
    m_playBuffer.close();
    m_playBuffer.setData(m_playSound);
    m_playBuffer.open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(output, format, this);
    m_sink->setBufferSize(qMax(bufferBytes, format.bytesForDuration(100000)));
    connect(m_sink, &QAudioSink::stateChanged, this, &QtWaveRecorder::onSinkState);
    m_sink->start(&m_playBuffer);
    if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        delete m_sink;
        m_sink = nullptr;
        return WaveDeviceBusy;
    }
    return WaveNoError;
}

void QtWaveRecorder::onSinkState()
{
    if (!m_sink)
        return;
    const QAudio::State state = m_sink->state();
    const bool ended = (state == QAudio::IdleState && m_playBuffer.atEnd()) ||
                       (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError);
    if (!ended)
        return;
    m_lastPlayedUs = m_playBuffer.atEnd() ? m_playLengthUs : playedUs();
    // Stopped and deleted once control is back from the sink's own signal: stopping or
    // deleting a sink from inside it leaves Qt's sound backend to crash later.
    m_endedSink = m_sink;
    m_sink = nullptr;
    m_endedSink->disconnect(this);
    QMetaObject::invokeMethod(this, &QtWaveRecorder::releaseEndedSink, Qt::QueuedConnection);
    emit donePlay();
}

void QtWaveRecorder::playPause()
{
    if (m_sink)
        m_sink->suspend();
}

void QtWaveRecorder::playUnPause()
{
    if (m_sink)
        m_sink->resume();
}

int QtWaveRecorder::playStop()
{
    releaseEndedSink();
    if (m_sink) {
        QAudioSink *sink = m_sink;
        m_sink = nullptr;
        sink->disconnect(this);
        sink->stop();
        delete sink;
    }
    m_playBuffer.close();
    m_lastPlayedUs = 0;
    return WaveNoError;
}

qint64 QtWaveRecorder::playedUs() const
{
    return m_sink ? qMin(m_sink->processedUSecs(), m_playLengthUs) : m_lastPlayedUs;
}

int QtWaveRecorder::playPosition() const
{
    if (m_playLengthUs <= 0)
        return 0;
    return int(std::clamp<qint64>(playedUs() * 100 / m_playLengthUs, 0, 100));
}

int QtWaveRecorder::playSeconds() const { return int(playedUs() / 1000000); }

void QtWaveRecorder::releaseEndedSink()
{
    if (QAudioSink *sink = m_endedSink.data()) {
        m_endedSink = nullptr;
        sink->stop();
        delete sink;
    }
}

void QtWaveRecorder::closeDevices()
{
    releaseEndedSink();
    playStop();
    recordStop();
}

} // namespace qm
