#pragma once

#include <QList>
#include <QString>
#include <QVector>

namespace plat {

// Writers for the sound files our demo courses and tests make for themselves: plain
// 16-bit mono PCM WAV and a Standard MIDI File (type 0). Both throw plat::Error naming
// the full path when the file cannot be written.

// One note of a melody. key is the MIDI key number (60 = middle C, 69 = A 440 Hz);
// a key below 0 is a rest of the given length. velocity is 1..127.
struct Note
{
    int key = 60;
    int durationMs = 250;
    int velocity = 96;
};

// A sine tone with a few milliseconds of fade at both ends, so it starts and stops
// without a click. volume is 0..1 of full scale.
QVector<qint16> toneSamples(double frequencyHz, int durationMs, int sampleRate = 22050, double volume = 0.5);

// A melody rendered as consecutive sine tones (rests are silence), the WAV twin of
// writeMidi for the same notes.
QVector<qint16> melodySamples(const QList<Note>& notes, int sampleRate = 22050, double volume = 0.5);

// The frequency of a MIDI key in equal temperament, A4 (69) = 440 Hz.
double keyFrequency(int key);

// Writes samples as a RIFF WAVE file: PCM, 16 bits, one channel, at sampleRate.
void writeWav(const QString& path, const QVector<qint16>& samples, int sampleRate = 22050);

// Writes the notes one after another as a type 0 Standard MIDI File on channel 1:
// a tempo event, a program change to the General MIDI instrument `program`
// (0 = acoustic grand piano), then note on / note off pairs. tempoBpm sets the
// quarter-note tempo written into the file; note lengths are in milliseconds whatever
// the tempo, so the melody lasts the sum of its notes' durations.
void writeMidi(const QString& path, const QList<Note>& notes, int program = 0, int tempoBpm = 120);

} // namespace plat
