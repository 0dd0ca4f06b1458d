// The issue report's round trip: copies taken on the message thread, the file written and
// the mail client asked on a job, the outcome (or the clipboard) back on the message thread.
#include "locale/UiLocale.h"
#include "platform/PlatformServices.h"
#include "processor/PluginProcessor.h"
#include "support/DiagnosticLog.h"
#include "support/MakerAddresses.h"

namespace tollbell
{

namespace
{
// How long the mail client's opener may take to say it failed.
constexpr int mailOpenWaitMs = 3000;
} // namespace

// Everything the report needs is copied here on the calling thread, so the job reads no processor
// state while it runs.
FeedbackContext TollbellAudioProcessor::buildFeedbackContext() const
{
    FeedbackContext c;
    c.version = TOLLBELL_VERSION_STRING;
    c.recordBuild = TOLLBELL_BUILD_NUMBER;
    c.host = juce::PluginHostType().getHostDescription();
    // A host that gives no description is reported as "Unknown".
    if (c.host.isEmpty())
        c.host = "Unknown";
    c.os = juce::SystemStats::getOperatingSystemName();
    c.engineSampleRate = currentSampleRate.load();
    c.workflow = getWorkflowSnapshot();
    c.analysis = getAnalysis();
    const auto d = getDisplaySnapshot();
    c.displayBar = d.displayBar;
    c.displayBpm = displayTempoText (d);
    c.displayTimeSig = displayTimeSigText (d);
    return c;
}

void TollbellAudioProcessor::requestFeedbackSubmit (const juce::String& description, std::function<void (const FeedbackSubmitResult&)> callback)
{
    const auto context = buildFeedbackContext();
    // The log is captured now; entries logged while the job runs are not in the report.
    const auto logText = DiagnosticLog::getInstance().getText();
    // pollHostTransport passes this flag to the recording pass. It is cleared in the job when
    // there is no callback, and otherwise in the posted completion.
    requestInFlight = true;
    // The token is taken before the job starts, so the mail client is not asked once a suspend has
    // closed this period.
    const auto period = jobs.token();

    jobs.launch (
        [this, period, description, context, logText, callback = std::move (callback)]
        {
            const auto report = FeedbackReport::buildReportText (context, description, logText);
            const auto file = FeedbackReport::writeReport (report);
            // Without a callback the report is still written, but no mail is prepared and nothing
            // is posted back.
            if (! callback)
            {
                requestInFlight = false;
                return;
            }
            // The mail client is asked here (its opener may take a moment); not once the
            // window that asked has closed.
            bool mailOpened = false;
            // An empty File means writeReport failed, so there is nothing to attach a mail to.
            if (file != juce::File() && period->load())
            {
                const auto address = FeedbackReport::mailAddressFor (description, report, file);
                mailOpened = address.isNotEmpty() && platform::openWithSystemHandler (address, mailOpenWaitMs);
            }
            // The outcome goes through jobs.post, so it is dropped while suspended or once the
            // period has closed.
            jobs.post (
                [this, file, report, mailOpened, callback]
                {
                    requestInFlight = false;
                    FeedbackSubmitResult result;
                    result.path = file.getFullPathName();
                    // The file is checked again on the message thread, in case it vanished after
                    // the write.
                    if (file == juce::File() || ! file.existsAsFile())
                    {
                        result.message = UiLocale::pick ("Cannot write log file.", "无法写入日志文件。");
                    }
                    else if (mailOpened)
                    {
                        DiagnosticLog::getInstance().log ("Submitted feedback report: " + FeedbackReport::redactFilePath (file), "feedback");
                        result.ok = true;
                        result.message = UiLocale::pick ("Mail client opened with the full log in the message body. Local copy:\n",
                                                         "已打开邮件客户端，完整日志已填入邮件正文。本地副本：\n")
                                         + FeedbackReport::redactFilePath (file);
                    }
                    else
                    {
                        // This path is taken whenever the mail did not open, including when the
                        // address could not be made short enough or the period had closed.
                        if (report.isNotEmpty())
                            juce::SystemClipboard::copyTextToClipboard (report);
                        result.message = UiLocale::pick ("Cannot open mail client. Log copied to clipboard — please send manually to ",
                                                         "无法打开邮件客户端。日志已复制到剪贴板，请手动发送至 ")
                                         + MakerAddresses::supportMailbox();
                    }
                    callback (result);
                });
        });
}

} // namespace tollbell
