#pragma once

#include "core/items/SourceProbe.h"

#include <QObject>

#include <memory>

namespace qm {

// Probes files on a worker thread, one request at a time, with a prober of its own.
class ProbeWorker : public QObject {
    Q_OBJECT
public:
    explicit ProbeWorker(SourceProberFactory factory) : m_factory(std::move(factory)) {}

public slots:
    void probe(int index, const QString &path)
    {
        if (!m_prober && m_factory)
            m_prober = m_factory();
        SourceProbe result;
        if (m_prober)
            result = m_prober->probe(path);
        emit probed(index, result);
    }

signals:
    void probed(int index, const qm::SourceProbe &result);

private:
    SourceProberFactory m_factory;
    std::unique_ptr<SourceProber> m_prober;
};

} // namespace qm
