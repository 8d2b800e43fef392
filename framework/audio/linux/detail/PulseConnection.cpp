#include "framework/audio/linux/detail/PulseConnection.h"

#include <time.h>

#include "framework/core/Unicode.h"

namespace zk::audio::detail {

PulseConnection::~PulseConnection() {
  if (loop_ == nullptr) return;
  if (started_) Lock();
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  if (started_) {
    Unlock();
    pa_threaded_mainloop_stop(loop_);
  }
  pa_threaded_mainloop_free(loop_);
}

bool PulseConnection::Connect(const char* clientName, std::chrono::milliseconds limit, std::string* error) {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr) {
    if (error) *error = "PulseAudio could not be reached.";
    return false;
  }
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Vedir Udedez");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), clientName, props);
  pa_proplist_free(props);
  if (context_ == nullptr || pa_threaded_mainloop_start(loop_) < 0) {
    if (error) *error = "PulseAudio could not be reached.";
    return false;
  }
  started_ = true;
  Lock();
  bool ok = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
  pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
  if (ok) {
    ok = WaitLocked(
        [&] {
          state = pa_context_get_state(context_);
          return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        limit);
    ok = ok && state == PA_CONTEXT_READY;
  }
  if (!ok && error) *error = ErrorText();
  Unlock();
  return ok;
}

bool PulseConnection::WaitOperation(pa_operation* operation, std::chrono::milliseconds limit) {
  if (operation == nullptr) return false;
  const bool done = WaitLocked([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, limit);
  if (!done) pa_operation_cancel(operation);
  const bool ok = done && pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_unref(operation);
  return ok;
}

std::string PulseConnection::ErrorText() const {
  const int code = context_ != nullptr ? pa_context_errno(context_) : PA_ERR_CONNECTIONREFUSED;
  const char* text = pa_strerror(code);
  return text != nullptr ? std::string(text) : std::string("PulseAudio could not be reached.");
}

namespace {

struct DescribeState {
  AudioDeviceKind kind;
  std::string defaultName;
  AudioDeviceInfo info;
};

template <class Info>
void Fill(DescribeState& s, const Info* info) {
  if (info == nullptr || info->name == nullptr) return;
  s.info.deviceId = info->name;
  const char* description =
      info->description != nullptr && info->description[0] != '\0' ? info->description : info->name;
  s.info.name = zk::ToWide(description);
  s.info.systemDefault = s.info.deviceId == s.defaultName;
  s.info.sampleRate = static_cast<std::int32_t>(info->sample_spec.rate);
  s.info.channels = info->sample_spec.channels;
}

}  // namespace

AudioDeviceInfo PulseConnection::DescribeLocked(AudioDeviceKind kind, const std::string& name) {
  DescribeState state{kind, {}, {}};
  pa_operation* server = pa_context_get_server_info(
      context_,
      [](pa_context*, const pa_server_info* info, void* user) {
        auto* s = static_cast<DescribeState*>(user);
        if (info == nullptr) return;
        const char* d = s->kind == AudioDeviceKind::Output ? info->default_sink_name : info->default_source_name;
        if (d != nullptr) s->defaultName = d;
      },
      &state);
  if (!WaitOperation(server, kPulseWaitLimit)) return {};
  const std::string target = name.empty() ? state.defaultName : name;
  if (target.empty()) return {};
  pa_operation* op = nullptr;
  if (kind == AudioDeviceKind::Output) {
    op = pa_context_get_sink_info_by_name(
        context_, target.c_str(),
        [](pa_context*, const pa_sink_info* info, int eol, void* user) {
          if (eol == 0) Fill(*static_cast<DescribeState*>(user), info);
        },
        &state);
  } else {
    op = pa_context_get_source_info_by_name(
        context_, target.c_str(),
        [](pa_context*, const pa_source_info* info, int eol, void* user) {
          if (eol == 0) Fill(*static_cast<DescribeState*>(user), info);
        },
        &state);
  }
  WaitOperation(op, kPulseWaitLimit);
  return state.info;
}

}  // namespace zk::audio::detail
