#include "Segments.h"

#include "conversion/LineBuffer.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <sched.h>
#include <string>
#include <thread>

namespace {

// What a worker made of one segment.
struct TSlot {
    TLineBuffer Lines;
    TConversionReport Report;
    std::exception_ptr Error;
    bool Ended = false; // the input ends within it: nothing after it counts
};

// A worker's copy of its segment, not filled before it is read into.
struct TInputBuffer {
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
};

// A worker converts into two slots of its own, taking the next segment
// whenever one of them is free: one is written out while it fills the
// other. So its buffers stay in its own core's cache, each is touched for
// the first time once, before the work begins, and a worker that starts
// late or is held up leaves the segments to the others. Aligned apart, as
// each is written by its own thread.
struct alignas(128) TWorker {
    TSlot Slots[2];
    bool Held[2] = {}; // converting or waiting to be written out
    TInputBuffer Input;
    // Woken one at a time, the one that can take the segment that has
    // become free, since in a virtual machine each wake costs.
    std::condition_variable Wake;
    bool Waiting = false;
    std::thread Thread;

    bool HasFreeSlot() const { return !Held[0] || !Held[1]; }
};

// Which worker's slot holds a segment in flight.
struct TPlace {
    std::size_t Segment = static_cast<std::size_t>(-1);
    TWorker* Worker = nullptr;
    int Slot = 0;
    bool Done = false;
};

// Room made ready for a segment of Bytes bytes and for its LaTeX, about
// half as long again; a longer one grows the buffer, and each page more
// that is made ready adds to the memory that every large table takes.
constexpr std::size_t WithRoom(std::size_t Bytes) {
    return Bytes + Bytes / 2;
}
// A segment runs on past its size to the end of the row that crosses it:
// room made ready for a row this long, so that a segment's buffers seldom
// grow into pages not yet touched.
constexpr std::size_t OverhangBytes = 4096;

} // namespace

struct TSegmentWorkers::TState {
    std::size_t SegmentBytes;
    std::vector<TWorker> Workers;
    std::thread Starter;
    std::size_t Started = 0; // workers that run; known once Starter has ended

    std::mutex Mutex;
    std::condition_variable Converted; // for the writing thread
    bool Stopping = false;
    // The work, once given.
    bool Given = false;
    const TTextInput* Text = nullptr;
    const std::vector<TRowMark>* Starts = nullptr;
    std::size_t Count = 0;      // segments
    std::size_t Next = 0;       // the first segment not taken
    std::size_t Written = 0;    // segments written out
    std::vector<TPlace> Places; // of the segments in flight, by segment modulo its size
    std::string_view LineEnd;
    const TSegmentWriter* Writer = nullptr;
    // The jobs, while RunEach runs.
    const TJob* Job = nullptr;
    std::size_t Jobs = 0, NextJob = 0, JobsEnded = 0;
    std::vector<std::exception_ptr> JobErrors;

    // The room that a worker's buffers are made ready with.
    std::size_t ReadyBytes() const { return WithRoom(SegmentBytes + OverhangBytes); }

    void Prepare(TWorker& W) const {
        const std::size_t Ready = ReadyBytes();
        W.Input.Size = Ready;
        W.Input.Data.reset(new char[W.Input.Size]);
        std::memset(W.Input.Data.get(), 0, W.Input.Size);
        for (TSlot& Slot : W.Slots)
            std::memset(Slot.Lines.Reserve(Ready), 0, Ready);
    }

    void Run(std::size_t Index) {
        TWorker& W = Workers[Index];
        try {
            Prepare(W);
        } catch (...) {
            // The first segment's conversion meets the shortage again.
        }
        for (;;) {
            std::size_t I;
            int Free;
            {
                std::unique_lock Lock(Mutex);
                while (!(Stopping || NextJob < Jobs ||
                         (Given && (Next == Count ||
                                    (Next < Written + Places.size() && W.HasFreeSlot()))))) {
                    W.Waiting = true;
                    W.Wake.wait(Lock);
                    W.Waiting = false;
                }
                if (!Stopping && NextJob < Jobs) {
                    RunJob(Lock, W.Input);
                    continue;
                }
                if (Stopping || Next == Count)
                    return;
                I = Next++;
                Free = W.Held[0] ? 1 : 0;
                W.Held[Free] = true;
                Places[I % Places.size()] = {I, &W, Free, false};
            }
            TSlot& Slot = W.Slots[Free];
            Convert(I, W.Input, Slot);
            bool Awaited;
            {
                const std::lock_guard Lock(Mutex);
                Places[I % Places.size()].Done = true;
                Awaited = I == Written;
                // Nothing after it counts: no more to take.
                if (Slot.Error || Slot.Ended)
                    Next = Count;
            }
            if (Awaited)
                Converted.notify_one();
        }
    }

    // The next job, taken under Lock, run outside it.
    void RunJob(std::unique_lock<std::mutex>& Lock, TInputBuffer& Input) {
        const std::size_t I = NextJob++;
        Lock.unlock();
        try {
            if (!Input.Data) {
                Input.Size = ReadyBytes();
                Input.Data.reset(new char[Input.Size]);
            }
            (*Job)(I, Input.Data.get(), Input.Size);
        } catch (...) {
            JobErrors[I] = std::current_exception();
        }
        Lock.lock();
        if (++JobsEnded == Jobs)
            Converted.notify_one();
    }

    // Segment I into Slot; its errors kept there for the writing thread.
    void Convert(std::size_t I, TInputBuffer& Input, TSlot& Slot) const noexcept {
        Slot.Error = nullptr;
        try {
            // From the byte before the mark, which tells whether a CR ended
            // the row before it.
            const std::uint64_t From = (*Starts)[I].Offset - 1;
            const std::uint64_t To = I + 1 < Count ? (*Starts)[I + 1].Offset : Text->Length();
            const std::size_t Want = static_cast<std::size_t>(To - From);
            if (Input.Size < Want) {
                Input.Size = WithRoom(Want); // so that it seldom grows
                Input.Data.reset(new char[Input.Size]);
            }
            const std::size_t Got = Text->ReadPiece(From, Input.Data.get(), Want);
            TSegment Segment;
            Segment.Text = std::string_view(Input.Data.get(), Got);
            Segment.Start = &(*Starts)[I];
            Segment.AfterCR = Got > 0 && Input.Data[0] == '\r';
            Segment.Text.remove_prefix(std::min<std::size_t>(Got, 1));
            Slot.Ended = Got < Want;
            Segment.Last = I + 1 == Count || Slot.Ended;
            TLineBuffer& Lines = Slot.Lines;
            Lines.Assign({});
            Lines.Reserve(WithRoom(Want));
            // The line end as a copy of known size, as TOutput has it.
            char EndBytes[2] = {};
            std::memcpy(EndBytes, LineEnd.data(), std::min(LineEnd.size(), sizeof EndBytes));
            const std::size_t EndSize = LineEnd.size();
            Slot.Report = (*Writer)(Segment, [&Lines, EndBytes, EndSize](std::string_view Line) {
                char* Out = Lines.Reserve(Line.size() + sizeof EndBytes);
                std::memcpy(Out, Line.data(), Line.size());
                std::memcpy(Out + Line.size(), EndBytes, sizeof EndBytes);
                Lines.SetEnd(Out + Line.size() + EndSize);
            });
        } catch (...) {
            Slot.Error = std::current_exception();
        }
    }

    void WakeAll() {
        for (TWorker& W : Workers)
            W.Wake.notify_one();
    }

    // After a segment is written out, under the lock: the worker that may
    // take the next, the one whose slot is free where it waits.
    void WakeOne(TWorker& Freed) {
        if (Freed.Waiting)
            return Freed.Wake.notify_one();
        for (TWorker& W : Workers)
            if (W.Waiting && W.HasFreeSlot())
                return W.Wake.notify_one();
    }

    void Stop() {
        if (Starter.joinable())
            Starter.join();
        {
            const std::lock_guard Lock(Mutex);
            Stopping = true;
            WakeAll();
        }
        for (TWorker& W : Workers)
            if (W.Thread.joinable())
                W.Thread.join();
    }
};

TSegmentWorkers::TSegmentWorkers(unsigned Threads, std::size_t SegmentBytes) : State(new TState) {
    State->SegmentBytes = SegmentBytes;
    State->Workers = std::vector<TWorker>(Threads);
    TState& S = *State;
    try {
        S.Starter = std::thread([&S] {
            for (std::size_t I = 0; I < S.Workers.size(); ++I) {
                try {
                    S.Workers[I].Thread = std::thread([&S, I] { S.Run(I); });
                } catch (...) {
                    break; // no more threads: those there are do the work
                }
                S.Started = I + 1;
            }
        });
    } catch (...) {
        // None at all: the calling thread does the work.
    }
}

TSegmentWorkers::~TSegmentWorkers() {
    State->Stop();
}

void TSegmentWorkers::RunEach(std::size_t Count, const TJob& Job,
                              const std::function<void()>& Own) {
    TState& S = *State;
    {
        const std::lock_guard Lock(S.Mutex);
        S.Job = &Job;
        S.JobErrors.assign(Count, nullptr);
        S.Jobs = Count;
        S.NextJob = 0;
        S.JobsEnded = 0;
        S.WakeAll();
    }
    std::exception_ptr OwnError;
    try {
        Own();
    } catch (...) {
        OwnError = std::current_exception();
    }
    TInputBuffer Input;
    std::unique_lock Lock(S.Mutex);
    while (S.NextJob < S.Jobs)
        S.RunJob(Lock, Input);
    S.Converted.wait(Lock, [&S] { return S.JobsEnded == S.Jobs; });
    S.Jobs = S.NextJob = S.JobsEnded = 0;
    S.Job = nullptr;
    if (OwnError)
        std::rethrow_exception(OwnError);
    for (const std::exception_ptr& Error : S.JobErrors)
        if (Error)
            std::rethrow_exception(Error);
}

void TSegmentWorkers::Write(const TTextInput& Text, const std::vector<TRowMark>& Starts,
                            TOutput& Output, const TSegmentWriter& Writer,
                            TConversionReport& Report) {
    TState& S = *State;
    if (S.Starter.joinable())
        S.Starter.join();
    {
        const std::lock_guard Lock(S.Mutex);
        S.Text = &Text;
        S.Starts = &Starts;
        S.Count = Starts.size();
        S.LineEnd = Output.LineEnd();
        S.Writer = &Writer;
        S.Places.assign(2 * S.Started, TPlace());
        S.Given = true;
        S.WakeAll();
    }
    // The workers read Text and Starts: done with them before either goes,
    // also where an error ends the writing early.
    struct TJoin {
        TState& S;
        ~TJoin() { S.Stop(); }
    } Join{S};
    TSlot Own; // where no worker could start
    TInputBuffer OwnInput;
    for (std::size_t I = 0; I < S.Count; ++I) {
        TSlot* Slot = &Own;
        TPlace* Place = nullptr;
        if (S.Started == 0) {
            S.Convert(I, OwnInput, Own);
        } else {
            Place = &S.Places[I % S.Places.size()];
            std::unique_lock Lock(S.Mutex);
            S.Converted.wait(Lock, [Place, I] { return Place->Segment == I && Place->Done; });
            Slot = &Place->Worker->Slots[Place->Slot];
        }
        if (Slot->Error)
            std::rethrow_exception(Slot->Error);
        Output.AddLines(Slot->Lines.View());
        AddSegmentReport(Report, Slot->Report);
        if (Slot->Ended)
            break;
        if (Place) {
            const std::lock_guard Lock(S.Mutex);
            Place->Worker->Held[Place->Slot] = false;
            ++S.Written;
            S.WakeOne(*Place->Worker);
        }
    }
}

unsigned AvailableProcessors() {
    cpu_set_t Set;
    if (::sched_getaffinity(0, sizeof Set, &Set) == 0)
        return static_cast<unsigned>(std::max(CPU_COUNT(&Set), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}
