#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tollbell::test
{

// A small HTTP server on 127.0.0.1 for the release check: each path answers with the
// status and body set for it (404 otherwise), or, when "silent", accepts the connection
// and never answers. Records the request lines and headers it received.
class LoopbackHttpServer : private juce::Thread
{
public:
    struct Response
    {
        int status = 200;
        std::string body;
        bool silent = false;
    };

    LoopbackHttpServer()
        : juce::Thread ("LoopbackHttpServer")
    {
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackHttpServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (4000);
    }

    void set (const juce::String& path, Response response)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        responses[path] = std::move (response);
    }

    juce::String url (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + path; }

    // Ends the connections held open by "silent" paths (their clients see them closed).
    void closeHeldConnections()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (auto& connection : held)
            connection->close();
    }

    // Every request received so far: its request line, then its header lines.
    std::vector<juce::String> requests() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return received;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
            if (connection == nullptr)
                continue;
            juce::String request;
            char buffer[2048];
            while (! request.contains ("\r\n\r\n") && connection->waitUntilReady (true, 2000) == 1)
            {
                const int n = connection->read (buffer, sizeof (buffer), false);
                if (n <= 0)
                    break;
                request += juce::String::fromUTF8 (buffer, n);
            }
            const auto path = request.upToFirstOccurrenceOf ("\r\n", false, false)
                                  .fromFirstOccurrenceOf (" ", false, false)
                                  .upToFirstOccurrenceOf (" ", false, false);
            Response response { 404, "not here", false };
            {
                const std::lock_guard<std::mutex> lock (mutex);
                received.push_back (request.upToFirstOccurrenceOf ("\r\n\r\n", false, false));
                if (const auto found = responses.find (path); found != responses.end())
                    response = found->second;
            }
            if (response.silent)
            {
                const std::lock_guard<std::mutex> lock (mutex);
                held.push_back (std::move (connection)); // open, unanswered, until closed or the server ends
                continue;
            }
            juce::String head;
            head << "HTTP/1.1 " << response.status
                 << " Status\r\nContent-Type: application/json\r\nContent-Length: " << static_cast<int> (response.body.size())
                 << "\r\nConnection: close\r\n\r\n";
            const auto text = head.toStdString() + response.body;
            connection->write (text.data(), static_cast<int> (text.size()));
        }
    }

    juce::StreamingSocket listener;
    mutable std::mutex mutex;
    std::map<juce::String, Response> responses;
    std::vector<juce::String> received;
    std::vector<std::unique_ptr<juce::StreamingSocket>> held;
};

} // namespace tollbell::test
