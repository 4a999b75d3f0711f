/*
 * Keeps the name of the current state, a clock in seconds for it, and parameter values, without
 * drawing anything. Play and CrossFade record the request and then switch through enter, which
 * resets the clock; Update advances it, and normalizedTime and IsPlaying compare it with the
 * declared length. Parameters are only stored and read back; they never change the state here.
 */
#include "engine/Animator.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

#include <cmath>

namespace engine {

void Animator::record(AnimatorCall call, const std::string& name, float value) {
    history_.push_back(AnimatorRecord{call, name, value, speed, Time::time()});
}

void Animator::enter(const std::string& state, float normalizedTime) {
    // The warning does not stop the switch: an undeclared state still becomes current.
    if (!states_.empty() && !HasState(state))
        Debug::LogWarning("Animator.GotoState: State could not be found: '" + state + "' on '" +
                          (gameObject() ? gameObject()->name : std::string()) + "'");
    current_ = state;
    auto it = states_.find(state);
    float length = it == states_.end() ? 0.0f : it->second.length;
    // Starting at 0.5 in a state 2 seconds long sets the clock to 1 second. Without a known length
    // the clock starts at 0.
    stateTime_ = normalizedTime > 0 ? normalizedTime * length : 0.0f;
}

void Animator::Play(const std::string& state, int, float normalizedTime) {
    record(AnimatorCall::Play, state, normalizedTime);
    enter(state, normalizedTime);
}

// The switch is immediate; the duration is only recorded, and the layer is ignored.
void Animator::CrossFade(const std::string& state, float duration, int, float normalizedTime) {
    record(AnimatorCall::CrossFade, state, duration);
    enter(state, normalizedTime);
}

// The trigger stays set until ResetTrigger, as no state change consumes it.
void Animator::SetTrigger(const std::string& name) {
    record(AnimatorCall::SetTrigger, name, 1);
    triggers_[name] = true;
}

void Animator::ResetTrigger(const std::string& name) {
    record(AnimatorCall::ResetTrigger, name, 0);
    triggers_[name] = false;
}

void Animator::SetBool(const std::string& name, bool value) {
    record(AnimatorCall::SetBool, name, value ? 1.0f : 0.0f);
    bools_[name] = value;
}

void Animator::SetFloat(const std::string& name, float value) {
    record(AnimatorCall::SetFloat, name, value);
    floats_[name] = value;
}

void Animator::SetInteger(const std::string& name, int value) {
    record(AnimatorCall::SetInteger, name, static_cast<float>(value));
    ints_[name] = value;
}

// Looking up with find keeps a read from adding the parameter; one never set reads as false, or 0
// in the numeric getters.
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}
float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}
int Animator::GetInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}
bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

void Animator::SetStateLength(const std::string& state, float seconds, bool loop) {
    // A length of zero or less is stored as 0, which the queries treat like an unknown length.
    states_[state] = StateInfo{seconds > 0 ? seconds : 0.0f, loop};
}

float Animator::normalizedTime() const {
    auto it = states_.find(current_);
    if (current_.empty() || it == states_.end() || it->second.length <= 0) return 0.0f;
    // Neither capped nor wrapped: 3 seconds into a 2-second state gives 1.5, looping or not.
    return stateTime_ / it->second.length;
}

bool Animator::IsPlaying() const {
    if (current_.empty()) return false;
    auto it = states_.find(current_);
    // A state with no usable length, or a looping one, plays until another replaces it.
    if (it == states_.end() || it->second.length <= 0 || it->second.loop) return true;
    return stateTime_ < it->second.length;
}

bool Animator::IsPlaying(const std::string& state) const { return state == current_ && IsPlaying(); }

std::vector<std::string> Animator::playedStates() const {
    std::vector<std::string> out;
    for (auto& r : history_)
        if (r.call == AnimatorCall::Play || r.call == AnimatorCall::CrossFade) out.push_back(r.name);
    return out;
}

void Animator::Update() {
    if (current_.empty()) return;
    stateTime_ += Time::deltaTime() * speed;
    // A negative speed rewinds the clock, but not past the state's start.
    if (stateTime_ < 0) stateTime_ = 0;
}

}  // namespace engine
