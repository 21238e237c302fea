#include "internal/clipboard/clipboard.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "internal/core/format.hpp"
#include "internal/core/log.hpp"

namespace hw::clipboard {
namespace {

// The clipboard task: one pending text (a newer one replaces it), written
// in order of arrival.
class worker {
public:
    void push(std::string_view text) {
        std::lock_guard l(mu);
        if (stopped) return;
        pending = std::string(text);
        if (!task.joinable()) task = std::jthread([this](std::stop_token st) { loop(st); });
        cv.notify_one();
    }
    void close() {
        {
            std::lock_guard l(mu);
            stopped = true;
        }
        if (task.joinable()) {
            task.request_stop();
            cv.notify_one();
            task.join();
        }
    }
    ~worker() { close(); }

private:
    void loop(std::stop_token st) {
        for (;;) {
            std::string text;
            {
                std::unique_lock l(mu);
                cv.wait(l, [&] { return pending.has_value() || st.stop_requested(); });
                if (!pending) return;
                text = std::move(*pending);
                pending.reset();
            }
            if (auto r = runClipboardWrite(text); !r) log::Printf("clipboard: write failed: %v", r.error());
        }
    }

    std::mutex mu;
    std::condition_variable cv;
    std::optional<std::string> pending;
    bool stopped = false;
    std::jthread task;
};

worker& theWorker() {
    static worker w;
    return w;
}

}  // namespace

void Write(std::string_view text) { theWorker().push(text); }
void Close() { theWorker().close(); }

Result<void> runWriteCommand(const std::vector<candidate>& candidates, const commandRunner& runner,
                             std::string_view text) {
    std::string notes;
    auto note = [&](const std::string& n) {
        if (!notes.empty()) notes += "; ";
        notes += n;
    };
    for (const auto& c : candidates) {
        auto path = runner.lookPath(c.program);
        if (!path) {
            note(Sprintf("%s not found", c.program));
            continue;
        }
        auto r = runner.run(*path, c.args, text);
        if (r) return Ok();
        note(Sprintf("%s: %v", c.program, r.error()));
    }
    return Fail(Error(notes));
}

}  // namespace hw::clipboard
