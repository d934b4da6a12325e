/*
 * Adds media files to an items grid one at a time. next() walks the candidates on the calling
 * thread, skipping or refusing what it can judge from the path, and hands the next file to a
 * ProbeWorker on m_thread through the queued requestProbe. The worker's probed reply reaches
 * onProbed, which asks about duplicates, appends the row and calls next() again, so at most one
 * probe is outstanding. m_index ties each reply to the file it was asked for, and m_running guards
 * against a second start and a second finished signal.
 */
#include "core/items/ItemsAdder.h"

#include "core/common/Dialogs.h"
#include "core/common/PathText.h"
#include "core/common/Prompt.h"
#include "core/common/SizeText.h"
#include "core/items/ItemsModel.h"
#include "core/items/ProbeWorker.h"
#include "core/items/SupportedFormats.h"

#include <QEventLoop>
#include <QFileInfo>

namespace qm {

ItemsAdder::ItemsAdder(ItemsModel *target, QObject *parent) : QObject(parent), m_target(target)
{
    // Registered so that SourceProbe can travel through the queued probed connection between
    // threads.
    qRegisterMetaType<qm::SourceProbe>();
    // A grid that goes away (its window closed) ends the add before its next file.
    if (target)
        connect(target, &QObject::destroyed, this, &ItemsAdder::cancel);
}

ItemsAdder::~ItemsAdder()
{
    // Quit, then wait, so the thread has stopped before the QThread member is destroyed; its
    // finished signal schedules the worker's deleteLater.
    m_thread.quit();
    m_thread.wait();
}

void ItemsAdder::setDefaultTags(const QString &title, const QString &author, const QString &comment)
{
    m_title = title;
    m_author = author;
    m_comment = comment;
}

void ItemsAdder::start(const QStringList &candidates)
{
    // A second start while adding is ignored; the running add keeps its own candidates.
    if (m_running)
        return;
    m_running = true;
    m_cancel = false;
    m_candidates = candidates;
    m_index = 0;
    m_added = 0;
    // Holds every source already in the grid, and each path added during this run, so a file
    // listed twice is asked about too.
    m_sources.clear();
    if (m_target) {
        for (int r = 0; r < m_target->rowCount(); ++r)
            m_sources.insert(m_target->text(r, COL_SOURCE));
    }
    // The worker and its thread are made once and reused by later starts.
    if (!m_worker) {
        m_worker = new ProbeWorker(sourceProberFactory());
        m_worker->moveToThread(&m_thread);
        connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        connect(this, &ItemsAdder::requestProbe, m_worker, &ProbeWorker::probe,
                Qt::QueuedConnection);
        connect(m_worker, &ProbeWorker::probed, this, &ItemsAdder::onProbed, Qt::QueuedConnection);
        m_thread.start();
    }
    emit progressRange(1, int(m_candidates.size()) + 1);
    emit progressValue(1);
    next();
}

int ItemsAdder::run(const QStringList &candidates)
{
    // If start() already finished synchronously (every candidate skipped or refused, or Cancel
    // before the first probe), finished was emitted before the loop could hear it; m_running is
    // then false and the loop is not entered.
    QEventLoop loop;
    connect(this, &ItemsAdder::finished, &loop, &QEventLoop::quit);
    start(candidates);
    if (m_running)
        loop.exec();
    return m_added;
}

void ItemsAdder::next()
{
    // Loops over the files decided without probing; it returns after requesting one probe, and
    // onProbed resumes it.
    while (m_running) {
        if (m_cancel || m_index >= m_candidates.size()) {
            finish();
            return;
        }
        const QString path = m_candidates.at(m_index);
        // Tested before QFileInfo, since such a name would otherwise look like a missing file and
        // be skipped without a word.
        if (hasUndecodableName(path)) {
            if (!reportUndecodable(path)) {
                finish();
                return;
            }
            advance();
            continue;
        }
        const QFileInfo info(path);
        // Missing paths, folders and zero-byte files are skipped without any message.
        if (!info.isFile() || info.size() < 1) {
            advance();
            continue;
        }
        if (!checkFormatSupported(path)) {
            if (!reportUnsupported(path)) {
                finish();
                return;
            }
            advance();
            continue;
        }
        // The index travels with the path so the reply can be matched to this file.
        emit requestProbe(m_index, path);
        return;
    }
}

void ItemsAdder::advance()
{
    ++m_index;
    // m_index is both the next candidate and the count passed so far, which is what the progress
    // value shows.
    emit progressValue(m_index);
}

void ItemsAdder::finish()
{
    // Makes finished fire once per run, whichever path ends it.
    if (!m_running)
        return;
    m_running = false;
    emit finished(m_added);
}

void ItemsAdder::onProbed(int index, const SourceProbe &probe)
{
    // Drops a reply that comes after the add ended or belongs to another file.
    if (!m_running || index != m_index)
        return;
    // Cancel pressed while this file was probed stops before the next file: this one is still
    // handled, and next() then finishes.
    const QString path = m_candidates.at(m_index);
    // Any non-zero probe result is treated as an unsupported format.
    if (probe.result != 0) {
        if (!reportUnsupported(path)) {
            finish();
            return;
        }
        advance();
        next();
        return;
    }
    emit statusText(QStringLiteral("Adding ") + path);
    // Yes adds the duplicate, Cancel ends the whole add, and any other answer skips just this
    // file.
    if (m_sources.contains(path)) {
        const QString question = QStringLiteral("The file: '") + path +
                                 QStringLiteral("' is already exists.\r\n\r\nAdd it anyway?");
        const PromptAnswer answer = prompt().ask(question, PromptButtons::YesNoCancel);
        if (answer == PromptAnswer::Cancel) {
            finish();
            return;
        }
        if (answer != PromptAnswer::Yes) {
            advance();
            next();
            return;
        }
    }
    addRow(path, probe);
    advance();
    next();
}

bool ItemsAdder::reportUnsupported(const QString &path)
{
    const QString text = QStringLiteral("Cannot add: \r\n") + path +
                         QStringLiteral("\r\n\r\nFormat is not supported.");
    // Any answer but Cancel, OK included, means go on with the next file.
    return prompt().ask(text, PromptButtons::OkCancel) != PromptAnswer::Cancel;
}

bool ItemsAdder::reportUndecodable(const QString &path)
{
    const QString text = QStringLiteral("Cannot add: \r\n") + path +
                         QStringLiteral("\r\n\r\nThe file name is not valid UTF-8 text, so the "
                                        "file cannot be opened by this name. Rename the file "
                                        "and add it again.");
    return prompt().ask(text, PromptButtons::OkCancel) != PromptAnswer::Cancel;
}

void ItemsAdder::addRow(const QString &path, const SourceProbe &p)
{
    // m_target is a QPointer, so a destroyed grid reads as null and the row is dropped.
    if (!m_target)
        return;
    ItemRow row;
    row.mark = IconMarked;
    // A source without video is typed as audio.
    row.type = p.hasVideo() ? IconVideo : IconAudio;
    row[ColFile] = getLegaName(getFileNameFromPath(path));
    row[ColTime] = p.duration;
    row[ColSize] = formatFileSize(double(QFileInfo(path).size()));
    row[COL_SOURCE] = path;
    row[ColRange] = QStringLiteral("All");
    // A new item covers the whole file: Range All "1" with the Range text "All".
    row[COL_RANGE_ALL] = QStringLiteral("1");
    row[COL_FILE_INFO] = getFileInfo(p);
    row[COL_TAG_TITLE] = m_title;
    row[COL_TAG_AUTH] = m_author;
    row[COL_TAG_COMMENT] = m_comment;
    row[COL_FILEPROP_VIDEO_CODEC] = p.videoCodec;
    row[COL_FILEPROP_VIDEO_RESOLUTION] = p.videoResolution;
    row[COL_FILEPROP_VIDEO_FPS] = p.videoFPS;
    row[COL_FILEPROP_VIDEO_BITRATE] = p.videoBitrate;
    row[COL_FILEPROP_VIDEO_AUDIO_CODEC] = p.audioCodec;
    row[COL_FILEPROP_VIDEO_AUDIO_SAMPLE] = p.audioSample;
    row[COL_FILEPROP_VIDEO_AUDIO_BITRATE] = p.audioBitrate;
    row[COL_FILEPROP_VIDEO_AUDIO_CHANNELS] = p.audioChannels;
    const int r = m_target->appendRow(row);
    m_target->drawProgress(r, QStringLiteral("Ready."), ProgressText::Plain);
    m_sources.insert(path);
    ++m_added;
}

bool hasUndecodableName(const QString &path)
{
    // Both tests are needed: a real file whose name happens to contain U+FFFD still exists and is
    // not refused.
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
}

QStringList existingNonEmptyFiles(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths) {
        if (p.isEmpty())
            continue;
        if (hasUndecodableName(p)) { // kept, so that adding it says why it cannot be added
            out.append(p);
            continue;
        }
        const QFileInfo info(p);
        if (info.isFile() && info.size() > 0)
            out.append(p);
    }
    return out;
}

QStringList chooseFilesToAdd()
{
    FileDialogSettings &s = fileDialogSettings();
    s.filter = supportedFormats();
    s.title = QStringLiteral("Add all supported media files");
    s.defaultExtension.clear();
    const FileDialogResult r = dialogs().showOpenFileDialog(DialogCentre::Owner);
    if (r.cancelled || r.count <= 0)
        return {};
    QString folder = r.folder;
    // Adds the separator when missing, so "C:/media" and "a.mp4" join as "C:/media/a.mp4".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList paths;
    // Both bounds keep the loop inside the names list even when the count disagrees with it.
    for (int i = 0; i < r.count && i < r.fileNames.size(); ++i)
        paths.append(folder + r.fileNames.at(i));
    return existingNonEmptyFiles(paths);
}

} // namespace qm
