// Tasks 0, 1, 2, ... made on worker threads and taken in order: each worker thread makes its
// own context first (its document, view and writer, which never leave that thread), then
// runs the tasks it is handed, in rising order, at most a window of tasks ahead of the one
// that is taken last, so that the results waiting are few whatever the count. With one
// worker, each task runs on the taking thread when it is taken, with one context made there.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

template <typename TResult>
class COrderedWork {
public:
    using CTask = std::function<TResult(int nTask)>;
    // Called once on each worker thread: the task function with that thread's context.
    using CMaker = std::function<CTask()>;

    // nTasks tasks on nWorkers threads, at most nWindow tasks made and not yet taken.
    COrderedWork(int nWorkers, int nTasks, int nWindow, CMaker maker)
        : m_nTasks(nTasks), m_nWindow(nWindow < 1 ? 1 : nWindow), m_maker(std::move(maker)) {
        if (nWorkers <= 1) {
            return;
        }
        for (int n = 0; n < nWorkers && n < nTasks; ++n) {
            m_threads.emplace_back([this] { Work(); });
        }
    }
    ~COrderedWork() { Stop(); }
    COrderedWork(const COrderedWork&) = delete;
    COrderedWork& operator=(const COrderedWork&) = delete;

    // The result of task nTask, the one after the task taken last; waits for it. What a
    // task threw is thrown here, in place of the first result that will not come.
    TResult Take(int nTask) {
        if (m_threads.empty()) {
            if (!m_inline) {
                m_inline = m_maker();
            }
            return m_inline(nTask);
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_nTaken = nTask;
        m_work.notify_all();
        m_done.wait(lock, [&] { return m_results.count(nTask) != 0 || m_failure; });
        // The results made before a task failed still come, in order.
        if (m_results.count(nTask) == 0) {
            std::rethrow_exception(m_failure);
        }
        TResult result = std::move(m_results.at(nTask));
        m_results.erase(nTask);
        m_nTaken = nTask + 1;
        m_work.notify_all();
        return result;
    }

    // No further task is begun; waits for the workers to end the ones they are making.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_work.notify_all();
        for (std::thread& t : m_threads) {
            if (t.joinable()) {
                t.join();
            }
        }
    }

private:
    void Work() {
        CTask task;
        try {
            task = m_maker();
        } catch (...) {
            Fail(std::current_exception());
            return;
        }
        for (;;) {
            int nTask = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_work.wait(lock, [&] {
                    return m_bStop || m_nNext >= m_nTasks || m_nNext < m_nTaken + m_nWindow;
                });
                if (m_bStop || m_nNext >= m_nTasks) {
                    return;
                }
                nTask = m_nNext++;
            }
            try {
                TResult result = task(nTask);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_results.emplace(nTask, std::move(result));
            } catch (...) {
                Fail(std::current_exception());
                return;
            }
            m_done.notify_all();
        }
    }

    void Fail(std::exception_ptr failure) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_failure) {
                m_failure = std::move(failure);
            }
            m_bStop = true;
        }
        m_done.notify_all();
        m_work.notify_all();
    }

    const int m_nTasks;
    const int m_nWindow;
    CMaker m_maker;
    CTask m_inline;  // one worker: the context made on the taking thread
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work;  // a task may be begun, or the work stops
    std::condition_variable m_done;  // a result has come
    int m_nNext = 0;                 // the next task to begin
    int m_nTaken = 0;                // the task the taker waits for, or the next one
    bool m_bStop = false;
    std::exception_ptr m_failure;
    std::map<int, TResult> m_results;
};
