/*
 * Turns a list of notes into a WAV file by way of PCM samples, or directly into a MIDI file. For
 * WAV, melodySamples() joins the output of toneSamples() and silent gaps into one buffer, which
 * writeWav() puts behind a header. writeMidi() encodes the same notes as timed events instead.
 * Both build the whole file in memory with the byte-order helpers and hand it to writeWhole(). The
 * functions share no state, so samples must be written with the rate they were made at.
 */
#include "media/soundfiles.h"

#include "app/error.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace plat {

namespace {

void appendLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// Big-endian counterpart for MIDI; WAV fields use appendLe().
void appendBe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// MIDI delta times are variable-length: 7 bits a byte, high bit set on all but the last.
void appendVarLen(QByteArray& out, quint32 value)
{
    // 32 bits in groups of 7 need at most five bytes.
    char bytes[5];
    int n = 0;
    // Groups are collected lowest first and emitted in reverse: 480 gives 0x60, then 0x83, and is
    // written as 83 60. Zero still yields one byte.
    bytes[n++] = char(value & 0x7f);
    while (value >>= 7)
        bytes[n++] = char((value & 0x7f) | 0x80);
    while (n > 0)
        out.append(bytes[--n]);
}

// QSaveFile so that a failed write never leaves half a file under the real name.
void writeWhole(const QString& path, const QByteArray& data)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    QSaveFile file(full);
    // The order matters: commit() puts the file under its real name only after every byte was
    // accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw Error(QStringLiteral("Не удалось записать файл: %1 (%2)").arg(full, file.errorString()));
}

} // namespace

double keyFrequency(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

QVector<qint16> toneSamples(double frequencyHz, int durationMs, int sampleRate, double volume)
{
    // Widened to 64 bits because milliseconds times rate can exceed an int. 250 ms at 22050 Hz
    // gives 5512 samples, the fraction dropped; a negative duration gives none.
    const int count = std::max(0, int(qint64(durationMs) * sampleRate / 1000));
    // At most half the tone, so the two fades never overlap in a very short one.
    const int fade = std::min(count / 2, sampleRate / 200); // 5 ms
    const double amplitude = 32767.0 * std::clamp(volume, 0.0, 1.0);
    QVector<qint16> samples(count);
    for (int i = 0; i < count; ++i) {
        double gain = 1.0;
        if (fade > 0 && i < fade)
            gain = double(i) / fade;
        else if (fade > 0 && i >= count - fade)
            gain = double(count - 1 - i) / fade;
        samples[i] =
            qint16(std::lround(amplitude * gain * std::sin(2.0 * M_PI * frequencyHz * i / sampleRate)));
    }
    return samples;
}

QVector<qint16> melodySamples(const QList<Note>& notes, int sampleRate, double volume)
{
    QVector<qint16> samples;
    for (const Note& note : notes) {
        if (note.key < 0) {
            // Same length formula as toneSamples(), so a rest takes as many samples as a note of
            // equal duration.
            samples.resize(samples.size() + int(qint64(note.durationMs) * sampleRate / 1000), 0);
            continue;
        }
        const double loudness = volume * std::clamp(note.velocity, 1, 127) / 127.0;
        samples += toneSamples(keyFrequency(note.key), note.durationMs, sampleRate, loudness);
    }
    return samples;
}

void writeWav(const QString& path, const QVector<qint16>& samples, int sampleRate)
{
    const quint32 dataBytes = quint32(samples.size()) * 2;
    QByteArray out;
    out.reserve(44 + int(dataBytes));
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36.
    appendLe(out, 36 + dataBytes, 4);
    out.append("WAVE");
    out.append("fmt ");
    appendLe(out, 16, 4);             // fmt chunk size
    appendLe(out, 1, 2);              // PCM
    appendLe(out, 1, 2);              // channels
    appendLe(out, sampleRate, 4);     // sample rate
    appendLe(out, sampleRate * 2, 4); // byte rate
    appendLe(out, 2, 2);              // block align
    appendLe(out, 16, 2);             // bits per sample
    out.append("data");
    appendLe(out, dataBytes, 4);
    for (qint16 s : samples)
        appendLe(out, quint16(s), 2);
    writeWhole(path, out);
}

void writeMidi(const QString& path, const QList<Note>& notes, int program, int tempoBpm)
{
    constexpr int division = 480;                                            // ticks per quarter note
    const quint32 tempo = quint32(60000000 / std::clamp(tempoBpm, 1, 1000)); // microseconds per quarter
    // Note times are kept in absolute milliseconds and converted once each, so rounding
    // never accumulates over a long melody.
    auto ticksAt = [&](qint64 ms) { return quint32(std::llround(double(ms) * 1000.0 * division / tempo)); };

    QByteArray track;
    appendVarLen(track, 0);
    // The length is passed explicitly, as for the end-of-track event below, whose zero byte would
    // otherwise end the string early.
    track.append("\xff\x51\x03", 3);
    appendBe(track, tempo, 3);
    appendVarLen(track, 0);
    track.append(char(0xc0));
    track.append(char(std::clamp(program, 0, 127)));

    qint64 nowMs = 0;
    quint32 lastTick = 0;
    qint64 pendingMs = 0; // rests before the next note on
    for (const Note& note : notes) {
        // Never negative, so time only moves forward and the unsigned tick differences cannot
        // wrap.
        const int duration = std::max(0, note.durationMs);
        if (note.key < 0) {
            // A rest writes no event; it widens the next delta. After a 250 ms note and a 100 ms
            // rest at 120 bpm, the next note on comes 336 - 240 = 96 ticks later.
            pendingMs += duration;
            continue;
        }
        nowMs += pendingMs;
        pendingMs = 0;
        const char key = char(std::clamp(note.key, 0, 127));
        quint32 tick = ticksAt(nowMs);
        appendVarLen(track, tick - lastTick);
        track.append(char(0x90));
        track.append(key);
        track.append(char(std::clamp(note.velocity, 1, 127)));
        lastTick = tick;
        nowMs += duration;
        tick = ticksAt(nowMs);
        appendVarLen(track, tick - lastTick);
        track.append(char(0x80));
        track.append(key);
        track.append(char(64));
        lastTick = tick;
    }
    // A trailing rest still counts: the end of track waits for it.
    appendVarLen(track, ticksAt(nowMs + pendingMs) - lastTick);
    track.append("\xff\x2f\x00", 3);

    QByteArray out;
    out.append("MThd");
    appendBe(out, 6, 4);
    appendBe(out, 0, 2); // format 0: one track
    appendBe(out, 1, 2);
    appendBe(out, division, 2);
    out.append("MTrk");
    // The chunk length precedes the events, which is why the track is built in its own buffer
    // first.
    appendBe(out, quint32(track.size()), 4);
    out.append(track);
    writeWhole(path, out);
}

} // namespace plat
