#pragma once

#include <atomic>
#include <memory>

namespace tollbell
{

// The token of the processor's current working period. Every background job and every
// posted completion keeps the token it started with and checks it before touching the
// processor. Closing a period turns its token off for good; reopening hands out a fresh
// token, so a completion queued before a close never runs, even after the next open.
// The token itself outlives the processor, so a job that ends after destruction only
// touches its own token. Any thread may call every operation.
class CallbackPeriod
{
public:
    using Token = std::shared_ptr<std::atomic<bool>>;

    Token token() const { return current.load(); }
    bool isOpen() const { return current.load()->load(); }
    void close() { current.load()->store (false); }

    // A fresh token when the current one is closed; an open period is kept as it is.
    void reopen()
    {
        if (! isOpen())
            current.store (std::make_shared<std::atomic<bool>> (true));
    }

private:
    std::atomic<Token> current { std::make_shared<std::atomic<bool>> (true) };
};

} // namespace tollbell
