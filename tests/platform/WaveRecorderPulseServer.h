#pragma once

#include "TestEnvironment.h"
#include "WaitFor.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/prctl.h>

#include <csignal>

namespace qm::test {

// A private PulseAudio server for one test process: a null sink (nothing is heard) and a
// 440 Hz sine source as the default input, in a temporary runtime folder. Start it before
// anything asks Qt Multimedia for devices; when it cannot start, `skipReason` says why.
class WaveRecorderPulseServer {
public:
    WaveRecorderPulseServer()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) {
            skipReason = QStringLiteral("the pulseaudio program is not installed (Debian package "
                                        "pulseaudio), so there is no sound server to record from");
            return;
        }
        m_dir = scratchDir() + QStringLiteral("/pulse");
        QDir().mkpath(m_dir);
        m_socket = m_dir + QStringLiteral("/native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir);
        env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir);
        m_server.setProcessEnvironment(env);
        // The server must never outlive this test process, nor hold its output: ctest waits for
        // the output to close, so a server left behind would hold the test until its time-out.
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QDir(m_dir).filePath(QStringLiteral("server.log")));
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_server.start(
            program,
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
             QStringLiteral("--log-level=error"), QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + m_socket,
             QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=silent"),
             QStringLiteral("-L"),
             QStringLiteral("module-sine-source source_name=sine frequency=440"),
             // A sine played into a sink of its own: its monitor hands the capture over in
             // blocks of the latency asked for, like a microphone.
             QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=tone"),
             QStringLiteral("-L"), QStringLiteral("module-sine sink=tone frequency=440"),
             // Qt lists no monitors: the same sound as a source of its own.
             QStringLiteral("-L"),
             QStringLiteral("module-remap-source master=tone.monitor source_name=tonemic "
                            "source_properties=device.description=Tone")});
        if (!m_server.waitForStarted()) {
            skipReason = QStringLiteral("pulseaudio did not start: ") + m_server.errorString();
            return;
        }
        if (!waitUntil(
                [this] {
                    return QFileInfo::exists(m_socket) || m_server.state() == QProcess::NotRunning;
                },
                std::chrono::seconds(20)) ||
            !QFileInfo::exists(m_socket)) {
            skipReason = QStringLiteral("pulseaudio did not open its socket (it ended or hung)");
            return;
        }
        qputenv("PULSE_SERVER", ("unix:" + m_socket).toLocal8Bit());
        qputenv("PULSE_SOURCE", "sine");
        qputenv("PULSE_SINK", "silent");
        m_running = true;
    }
    ~WaveRecorderPulseServer() { stop(); }
    // Ends the server, as a sound system that goes away under the program.
    void stop()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    WaveRecorderPulseServer(const WaveRecorderPulseServer &) = delete;
    WaveRecorderPulseServer &operator=(const WaveRecorderPulseServer &) = delete;

    bool running() const { return m_running; }
    QString skipReason;

private:
    QProcess m_server;
    QString m_dir;
    QString m_socket;
    bool m_running = false;
};

} // namespace qm::test
