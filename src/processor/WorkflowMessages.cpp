#include "processor/WorkflowMessages.h"

#include "locale/UiLocale.h"
#include "support/Utf8.h"
#include "timeline/ProjectTimeline.h"

namespace tollbell
{

namespace WorkflowMessages
{
juce::String exportHint()
{
    return UiLocale::pick ("Export the required MIDI file from your DAW's export menu", "请从 DAW 的导出菜单导出需要的 MIDI 文件");
}
juce::String generating() { return UiLocale::pick ("Generating speech…", "正在生成语音…"); }
juce::String done() { return UiLocale::pick ("Generation complete — press play", "生成完成，请播放"); }
juce::String noCountIn()
{
    return UiLocale::pick ("No count-in: there is no bar before the first counted bar", "无预备拍：首个计数小节之前没有小节");
}
juce::String doneWithoutCountIn() { return done() + utf8 (" · ") + noCountIn(); }
juce::String generationFailed() { return UiLocale::pick ("Speech generation failed", "语音生成失败"); }
juce::String rateMismatch() { return UiLocale::pick ("Sample rate differs from recording — please re-record", "采样率与录制时不同，请重新录制"); }
juce::String settingsChanged()
{
    return UiLocale::pick ("Settings updated — click \"Generate Cues\" to regenerate", "设置已更新，请点击「生成报号」重新生成");
}
juce::String loadedFromProject() { return UiLocale::pick ("Loaded recording data from project", "已从工程加载录制数据"); }
juce::String recording() { return UiLocale::pick ("Recording", "正在录制"); }
juce::String recordingFailed() { return UiLocale::pick ("Recording failed — please play again", "录制失败，请重新播放"); }
juce::String importedFromMidi() { return UiLocale::pick ("Timeline imported from MIDI", "已从 MIDI 导入时间轴"); }
juce::String unsupportedHostRate (const juce::String& rateText)
{
    const auto rate = rateText.trim().upToFirstOccurrenceOf (" ", false, false);
    const auto low = juce::String (ProjectTimeline::minSampleRate, 0), high = juce::String (ProjectTimeline::maxSampleRate, 0);
    if (UiLocale::isEnglish())
        return "Unsupported host sample rate: " + rate + " Hz (Tollbell works at " + low + " to " + high + " Hz)";
    return utf8 ("宿主采样率不受支持：") + rate + utf8 (" Hz（支持 ") + low + utf8 (" 至 ") + high + utf8 (" Hz）");
}
} // namespace WorkflowMessages

} // namespace tollbell
