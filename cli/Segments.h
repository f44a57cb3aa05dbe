// The second reading of a large table in segments, converted on worker
// threads and written in order. The first reading marked where segments may
// start (TRowMark); each worker reads segments of its own with pread and
// converts each with a writer of its own into a buffer of lines, and the
// calling thread writes the buffers in the input's order as they complete.
// Two buffers a worker are in flight, so memory stays flat whatever the
// input's size. The output and the report are those of one writer reading
// the whole: the writers of conversion/ know how to start at a mark and end
// a segment without the closing lines.
#pragma once

#include "Streams.h"
#include "conversion/TabularGenerator.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// One segment of the text, for a writer of its own.
struct TSegment {
    std::string_view Text;
    const TRowMark* Start = nullptr; // null for the first segment
    bool AfterCR = false;            // the byte before Start is a CR
    bool Last = false;               // no segment follows: the closing lines
};

// Converts a segment, its lines into Sink, and says what it met.
using TSegmentWriter = std::function<TConversionReport(const TSegment&, const TLineSink& Sink)>;

// The processors this process may run on, at least one.
unsigned AvailableProcessors();

// The workers. Made before the first reading, where the input is known to
// be large, they start, and make their buffers ready, while it runs: in a
// virtual machine a thread's start and each first touch of a page cost
// more than converting the page's bytes.
class TSegmentWorkers {
public:
    // Threads workers for segments of about SegmentBytes, started from a
    // thread of their own, so that the caller goes on at once.
    TSegmentWorkers(unsigned Threads, std::size_t SegmentBytes);
    ~TSegmentWorkers();
    TSegmentWorkers(const TSegmentWorkers&) = delete;
    TSegmentWorkers& operator=(const TSegmentWorkers&) = delete;

    // Runs Job(I, Buffer, Size) for each I below Count on the workers, each
    // with a buffer of its own of Size bytes, and Own meanwhile on the
    // calling thread, which then takes the jobs that no worker has taken.
    // Returns once all have ended; the first error, Own's or else the
    // first job's by index, reaches the caller. Before Write.
    using TJob = std::function<void(std::size_t I, char* Buffer, std::size_t Size)>;
    void RunEach(std::size_t Count, const TJob& Job, const std::function<void()>& Own);

    // Converts Text from the first of Starts on, cut at each of them (the
    // marks that start a segment, in order, with the rows before each as a
    // writer counts them), writes the lines to Output in order and adds
    // what the writers met to Report. A segment that the input no longer
    // holds whole, as when the file has shrunk, ends the table there, as one
    // reading would. Errors of the workers reach the caller in the input's
    // order, the output's own as they happen. Once.
    void Write(const TTextInput& Text, const std::vector<TRowMark>& Starts, TOutput& Output,
               const TSegmentWriter& Writer, TConversionReport& Report);

private:
    struct TState;
    std::unique_ptr<TState> State;
};
