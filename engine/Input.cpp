/*
 * Queues pointer, text and key events and replays them in order when Dispatch runs, turning them
 * into component callbacks, edits of the focused input field and the state that the polling
 * getters read. The public calls pack their arguments into a Raw and append it. Dispatch first
 * ages last frame's flags and touches and repairs stale hovers, then hands each event to doPress,
 * doMove, doRelease, the focused field or the key list. The handlers share one State, whose
 * Pointer entries outlive a release so that position and hover carry over to the next event.
 * Component code runs in the middle of these steps, so the order in which fields are written
 * decides what a callback sees.
 */
#include "engine/Input.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/UIGeometry.h"
#include "engine/UIInputField.h"

#include <algorithm>
#include <map>
#include <vector>

namespace engine {
namespace {

constexpr float kDefaultDragThreshold = 10.0f;

enum class Kind { Press, Move, Release, Text, Backspace, Submit, Key };

// One queued event. What pos holds depends on the event: a screen point, or an offset when
// relative is set; presses and releases on objects leave it unused. The target is a Ref because
// the object may be destroyed between queueing and dispatch.
struct Raw {
    Kind kind = Kind::Press;
    int pointerId = Input::kMouse;
    bool hasTarget = false;
    Ref<GameObject> target;
    bool relative = false;
    Vector2 pos;
    std::string text;
    KeyPress key;
};

struct Pointer {
    bool down = false;
    Vector2 position;
    Vector2 pressPosition;
    Ref<GameObject> handler;
    bool dragging = false;
    bool eligibleForClick = false;
    float clickTime = 0;
    Ref<GameObject> hover;  // the handler the pointer is over (entered and not yet exited)
    bool hovering = false;  // hover was set (it reads empty once that object is destroyed)
    bool hoverDirect = false;  // hover is an object without a handler, pressed directly
};

struct State {
    std::vector<Raw> queue;
    std::map<int, Pointer> pointers;
    std::vector<Touch> touches;
    Vector2 mouse;
    bool mouseHeld = false;
    bool mouseDown = false;
    bool mouseUp = false;
    float threshold = kDefaultDragThreshold;
    std::vector<KeyPress> keysDown;
};
// The single State is built on first use, so no static initialisation order matters.
State& state() {
    static State s;
    return s;
}

std::string describe(const GameObject* g) { return g ? "'" + g->name + "'" : std::string("nothing"); }

// Falls back to the object itself, so an event aimed at an object with no handler still reaches
// its components. handlerAt has no such fallback and gives null.
GameObject* handlerFor(GameObject* object) {
    if (!object) return nullptr;
    GameObject* h = UI::PointerHandler(object);
    return h ? h : object;
}

Vector2 centreOr(const GameObject* object, Vector2 fallback) {
    if (auto r = UI::ScreenRect(object)) return r->center();
    return fallback;
}

// Copies the pointer as it stands now, so callers set position and dragging to what the callback
// should read before calling this.
PointerEventData makeData(const Pointer& p, int id, Vector2 delta) {
    PointerEventData e;
    e.position = p.position;
    e.pressPosition = p.pressPosition;
    e.delta = delta;
    e.pointerId = id;
    e.clickTime = p.clickTime;
    e.dragging = p.dragging;
    return e;
}

// Calls every active, enabled component of the target. The list is copied into Refs first because
// a callback may add, remove or destroy components, and the target is read again before each call,
// so delivery stops once it is destroyed or deactivated. All components share the one data object.
template <class Call>
void send(const Ref<GameObject>& target, PointerEventData& data, Call call) {
    GameObject* g = target.get();
    if (!g || !g->activeInHierarchy()) return;
    std::vector<Ref<Component>> comps;
    for (Component* c : g->components()) comps.emplace_back(c);
    for (auto& ref : comps) {
        GameObject* now = target.get();
        if (!now || !now->activeInHierarchy()) return;
        Component* c = ref.get();
        if (c && c->isActiveAndEnabled()) call(*c, data);
    }
}

// Exit also reaches an object that has gone inactive (its enabled components), so that a hover
// look is not left behind on something hidden while the pointer was over it.
void sendExit(const Ref<GameObject>& target, PointerEventData& data) {
    GameObject* g = target.get();
    if (!g) return;
    std::vector<Ref<Component>> comps;
    for (Component* c : g->components()) comps.emplace_back(c);
    for (auto& ref : comps) {
        if (!target) return;
        Component* c = ref.get();
        if (c && c->enabled()) c->OnPointerExit(data);
    }
}

// The pointer is now over `over` (a handler, or nothing): exit the old one, enter the new one.
void setHover(int id, Pointer& p, GameObject* over) {
    GameObject* old = p.hover.get();
    // Set before the early return: when the hovered object was destroyed, old is null too, and a
    // null over must still clear the flag although there is nobody left to hear an exit.
    p.hovering = over != nullptr;
    if (old == over) return;
    p.hoverDirect = over && UI::PointerHandler(over) != over;
    Ref<GameObject> was = p.hover;
    // The new hover is stored before the exit is sent, so hoveredObject() called from
    // OnPointerExit already gives the new object.
    p.hover = Ref<GameObject>(over);
    if (was) {
        auto data = makeData(p, id, {});
        sendExit(was, data);
    }
    // An exit callback may have destroyed the new object, in which case hover reads null and no
    // enter is sent.
    if (over && p.hover.get() == over) {
        auto data = makeData(p, id, {});
        send(p.hover, data, [](Component& c, PointerEventData& d) { c.OnPointerEnter(d); });
    }
}

GameObject* handlerAt(Vector2 screen) {
    GameObject* hit = UI::HitTest(screen);
    return hit ? UI::PointerHandler(hit) : nullptr;
}

// A hovered object that went inactive, or no longer takes the pointer, is left; the pointer is
// then over whatever is under it now.
void checkHovers() {
    auto& s = state();
    std::vector<int> ids;
    for (auto& [id, p] : s.pointers)
        if (p.hovering) ids.push_back(id);
    // The ids were gathered beforehand because setHover runs component code, which should not
    // happen while the map is being iterated.
    for (int id : ids) {
        Pointer& p = s.pointers[id];
        GameObject* h = p.hover.get();
        // An object hovered directly has no handler of its own, so the handler test would drop it
        // at once; being active is enough for it.
        if (h && h->activeInHierarchy() && (p.hoverDirect || UI::PointerHandler(h) == h)) continue;
        // Leaving comes first, so the hit test that follows sees the interface as the exit
        // callbacks left it.
        setHover(id, p, nullptr);
        setHover(id, p, handlerAt(p.position));
    }
}

Touch* findTouch(int id) {
    for (auto& t : state().touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

void trackPress(int id, Vector2 pos) {
    auto& s = state();
    if (id >= 0) {
        // An ended touch stays listed until the next Dispatch, so a finger pressed again in the
        // same frame reuses its entry rather than appearing twice.
        if (Touch* t = findTouch(id)) *t = Touch{id, pos, {}, TouchPhase::Began, 1};
        else s.touches.push_back(Touch{id, pos, {}, TouchPhase::Began, 1});
    }
    s.mouse = pos;
    // A second finger pressed while the first is held gives no new button-down.
    if (!s.mouseHeld) s.mouseDown = true;
    s.mouseHeld = true;
}

void trackMove(int id, Vector2 pos, Vector2 delta) {
    auto& s = state();
    if (id >= 0) {
        if (Touch* t = findTouch(id)) {
            t->position = pos;
            // Deltas add up over the frame: moves of (3,0) and (2,1) leave (5,1).
            t->deltaPosition = t->deltaPosition + delta;
            // Began is kept, so a touch that starts and moves in one frame still reports its
            // start.
            if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
        }
    }
    s.mouse = pos;
}

void trackRelease(int id, Vector2 pos) {
    auto& s = state();
    if (id >= 0) {
        if (Touch* t = findTouch(id)) {
            t->position = pos;
            t->phase = TouchPhase::Ended;
        }
    }
    s.mouse = pos;
    bool anyDown = false;
    // The button goes up only with the last pressed pointer. The caller must already have cleared
    // the released pointer's down flag, or it would count itself and the button would stay held.
    for (auto& [pid, p] : s.pointers)
        if (p.down) anyDown = true;
    if (!anyDown && s.mouseHeld) {
        s.mouseHeld = false;
        s.mouseUp = true;
    }
}

// Needs p.position to be still the old point, as the delta is taken from it.
void movePointer(int id, Pointer& p, Vector2 to) {
    Vector2 delta = to - p.position;
    p.position = to;
    trackMove(id, to, delta);
    if (!p.down || !p.handler) return;
    if (!p.dragging) {
        // Straight distance from the press point, not length of path. With a threshold of 10 and a
        // press at (100,100), (105,108) is about 9.4 away and does nothing, while (106,108) is
        // exactly 10 and starts the drag.
        if ((to - p.pressPosition).magnitude() < state().threshold) return;
        p.eligibleForClick = false;
        auto begin = makeData(p, id, delta);
        send(p.handler, begin, [](Component& c, PointerEventData& e) { c.OnBeginDrag(e); });
        // Set after the callback, so OnBeginDrag sees dragging false and the OnDrag of the same
        // move sees it true.
        p.dragging = true;
    }
    auto drag = makeData(p, id, delta);
    send(p.handler, drag, [](Component& c, PointerEventData& e) { c.OnDrag(e); });
}

void doPress(const Raw& e) {
    auto& s = state();
    Pointer& p = s.pointers[e.pointerId];
    if (p.down) {
        Debug::LogWarning("Input: pointer " + std::to_string(e.pointerId) + " is already pressed");
        return;
    }
    GameObject* handler = nullptr;
    Vector2 pos = e.pos;
    if (e.hasTarget) {
        GameObject* obj = e.target.get();
        if (!obj || !obj->activeInHierarchy()) {
            Debug::LogWarning("Input: press on an object that is destroyed or inactive");
            return;
        }
        pos = centreOr(obj, p.position);
        handler = handlerFor(obj);
    } else {
        handler = handlerAt(pos);
    }
    // Done before any hover or press callback, so the old edit has ended when the new target hears
    // of the press. A press on empty space has a null handler and ends the edit as well.
    if (InputField* f = InputField::focused(); f && f->gameObject() != handler) f->DeactivateInputField();

    Pointer before = p;
    // Clears what the last press left but keeps the hover, which setHover needs to send the exit
    // to the old object.
    p = Pointer{};
    p.hover = before.hover;
    p.hovering = before.hovering;
    p.hoverDirect = before.hoverDirect;
    p.position = pos;
    setHover(e.pointerId, p, handler);
    // The pointer and the polled state are complete before OnPointerDown, so a callback asking
    // pressedObject() or mousePosition() gets this press. With a null handler the press is still
    // tracked, but send delivers nothing.
    p.down = true;
    p.position = p.pressPosition = pos;
    p.handler = Ref<GameObject>(handler);
    p.eligibleForClick = true;
    p.clickTime = Time::time();
    trackPress(e.pointerId, pos);
    auto data = makeData(p, e.pointerId, {});
    send(p.handler, data, [](Component& c, PointerEventData& d) { c.OnPointerDown(d); });
}

// Screen events pass unchecked. An event on an object must name the pressed handler or something
// that resolves to it, such as a child of a pressed button.
bool matchesPressed(const Raw& e, const Pointer& p, const char* what) {
    if (!e.hasTarget) return true;
    GameObject* obj = e.target.get();
    GameObject* pressed = p.handler.get();
    if (!p.down || !obj || !pressed || (obj != pressed && handlerFor(obj) != pressed)) {
        Debug::LogWarning(std::string("Input: ") + what + " on " + describe(obj) + ", which is not pressed");
        return false;
    }
    return true;
}

// `hover`: whether to find what the pointer is now over (a run of screen moves of one pointer
// in a frame looks once, at the end of the run, as a mouse sends many moves a frame).
void doMove(const Raw& e, bool hover) {
    Pointer& p = state().pointers[e.pointerId];
    if (!matchesPressed(e, p, "drag")) return;
    Vector2 to = e.relative ? p.position + e.pos : e.pos;
    if (hover || e.hasTarget) {
        // The new position is lent to setHover so that exit and enter carry it, then taken back so
        // that movePointer still finds a delta.
        Vector2 from = p.position;
        p.position = to;
        // A drag on an object keeps the hover on the pressed handler, wherever the pointer goes.
        setHover(e.pointerId, p, e.hasTarget ? p.handler.get() : handlerAt(to));
        p.position = from;
    }
    movePointer(e.pointerId, p, to);
}

bool isScreenMove(const Raw& e) { return e.kind == Kind::Move && !e.hasTarget; }

void doRelease(const Raw& e) {
    auto& s = state();
    Pointer& p = s.pointers[e.pointerId];
    if (!p.down) {
        Debug::LogWarning("Input: release of pointer " + std::to_string(e.pointerId) + ", which is not pressed");
        return;
    }
    GameObject* over = nullptr;
    Vector2 pos = e.pos;
    if (e.hasTarget) {
        GameObject* obj = e.target.get();
        // Unlike a press, a release on a destroyed object goes ahead: it happens at the last
        // position over nothing, so the pointer comes up without a click.
        pos = obj ? centreOr(obj, p.position) : p.position;
        over = obj && obj->activeInHierarchy() ? handlerFor(obj) : nullptr;
    } else {
        over = handlerAt(pos);
    }
    // Releasing elsewhere counts as a move first. With a threshold of 10, a press at (0,0)
    // released at (30,0) sends OnBeginDrag and OnDrag before OnPointerUp, and so gives no click.
    if (!(pos == p.position)) {
        Vector2 from = p.position;
        p.position = pos;
        setHover(e.pointerId, p, over);
        p.position = from;
        movePointer(e.pointerId, p, pos);
    } else {
        setHover(e.pointerId, p, over);
    }

    // The press is copied out and the pointer cleared before the callbacks, so they find it
    // already up, and trackRelease does not count it as pressed.
    Pointer done = p;
    p = Pointer{};
    p.position = done.position;
    p.hover = done.hover;
    p.hovering = done.hovering;
    p.hoverDirect = done.hoverDirect;
    trackRelease(e.pointerId, pos);

    auto data = makeData(done, e.pointerId, {});
    send(done.handler, data, [](Component& c, PointerEventData& d) { c.OnPointerUp(d); });
    // The handler is read again after OnPointerUp, so one destroyed there gets no click. The test
    // for null keeps a press and release on empty space from matching.
    if (done.eligibleForClick && over && over == done.handler.get())
        send(done.handler, data, [](Component& c, PointerEventData& d) { c.OnPointerClick(d); });
    if (done.dragging) send(done.handler, data, [](Component& c, PointerEventData& d) { c.OnEndDrag(d); });
    // A finger lifted is over nothing; the mouse stays where it is.
    if (e.pointerId != Input::kMouse) setHover(e.pointerId, p, nullptr);
}

void enqueue(Raw e) { state().queue.push_back(std::move(e)); }

Raw objectEvent(Kind k, GameObject* object, int id) {
    Raw e;
    e.kind = k;
    e.pointerId = id;
    e.hasTarget = true;
    e.target = Ref<GameObject>(object);
    return e;
}

Raw screenEvent(Kind k, Vector2 pos, int id) {
    Raw e;
    e.kind = k;
    e.pointerId = id;
    e.pos = pos;
    return e;
}

}  // namespace

void Input::Press(GameObject* object, int id) { enqueue(objectEvent(Kind::Press, object, id)); }

void Input::Drag(GameObject* object, Vector2 delta, int id) {
    Raw e = objectEvent(Kind::Move, object, id);
    e.relative = true;
    e.pos = delta;
    enqueue(std::move(e));
}

void Input::DragTo(GameObject* object, Vector2 screen, int id) {
    Raw e = objectEvent(Kind::Move, object, id);
    e.pos = screen;
    enqueue(std::move(e));
}

void Input::Release(GameObject* object, int id) { enqueue(objectEvent(Kind::Release, object, id)); }
void Input::PressAt(Vector2 screen, int id) { enqueue(screenEvent(Kind::Press, screen, id)); }
void Input::MoveTo(Vector2 screen, int id) { enqueue(screenEvent(Kind::Move, screen, id)); }
void Input::ReleaseAt(Vector2 screen, int id) { enqueue(screenEvent(Kind::Release, screen, id)); }

void Input::TypeText(const std::string& text) {
    Raw e;
    e.kind = Kind::Text;
    e.text = text;
    enqueue(std::move(e));
}

void Input::Backspace() {
    Raw e;
    e.kind = Kind::Backspace;
    enqueue(std::move(e));
}

void Input::Submit() {
    Raw e;
    e.kind = Kind::Submit;
    enqueue(std::move(e));
}

void Input::PressKey(KeyPress press) {
    Raw e;
    e.kind = Kind::Key;
    e.key = press;
    enqueue(std::move(e));
}

// Refers to the live list, whose contents the next Dispatch replaces.
const std::vector<KeyPress>& Input::keysDown() { return state().keysDown; }

Vector2 Input::mousePosition() { return state().mouse; }
bool Input::GetMouseButton(int button) { return button == 0 && state().mouseHeld; }
bool Input::GetMouseButtonDown(int button) { return button == 0 && state().mouseDown; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && state().mouseUp; }
int Input::touchCount() { return static_cast<int>(state().touches.size()); }

Touch Input::GetTouch(int index) {
    auto& t = state().touches;
    // The default Touch looks like finger 0 in phase Began, so compare the index with touchCount()
    // first.
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[index];
}

GameObject* Input::pressedObject(int id) {
    // Uses find, so that asking about an unknown pointer does not create an entry.
    auto it = state().pointers.find(id);
    return it == state().pointers.end() || !it->second.down ? nullptr : it->second.handler.get();
}

GameObject* Input::hoveredObject(int id) {
    auto it = state().pointers.find(id);
    return it == state().pointers.end() ? nullptr : it->second.hover.get();
}

bool Input::isDragging(int id) {
    auto it = state().pointers.find(id);
    return it != state().pointers.end() && it->second.down && it->second.dragging;
}

float Input::dragThreshold() { return state().threshold; }
// At 0 the first move event after a press starts a drag, even one that leaves the pointer where it
// was.
void Input::SetDragThreshold(float pixels) { state().threshold = pixels < 0 ? 0 : pixels; }
size_t Input::queuedEvents() { return state().queue.size(); }

void Input::Dispatch() {
    auto& s = state();
    // The down and up flags last from one Dispatch to the next. Both can be true together when a
    // press and release arrive in one batch.
    s.mouseDown = s.mouseUp = false;
    s.keysDown.clear();
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                   [](const Touch& t) {
                                       return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                   }),
                    s.touches.end());
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }

    checkHovers();
    auto events = std::move(s.queue);
    s.queue.clear();  // events queued by handlers wait for the next frame
    for (size_t i = 0; i < events.size(); ++i) {
        const Raw& e = events[i];
        switch (e.kind) {
            case Kind::Press: doPress(e); break;
            case Kind::Move: {
                // Of three screen moves in a row by one pointer, only the third looks for the
                // hover, though all three can send OnDrag. An event of another kind or pointer in
                // between ends the run.
                bool more = i + 1 < events.size() && isScreenMove(e) && isScreenMove(events[i + 1]) &&
                            events[i + 1].pointerId == e.pointerId;
                doMove(e, !more);
                break;
            }
            case Kind::Release: doRelease(e); break;
            case Kind::Text:
                // Focus is looked up when the event's turn comes, after earlier events in the
                // batch have had their effect. Text with no field focused is dropped.
                if (InputField* f = InputField::focused()) f->AppendText(e.text);
                break;
            case Kind::Backspace:
                if (InputField* f = InputField::focused()) f->Backspace();
                break;
            case Kind::Submit:
                if (InputField* f = InputField::focused()) f->DeactivateInputField();
                break;
            case Kind::Key: s.keysDown.push_back(e.key); break;
        }
    }
}

// Puts the drag threshold back to its default too, and sends no exit, up or end-drag callbacks.
void Input::Reset() { state() = State{}; }

namespace detail {
void DispatchInput() { Input::Dispatch(); }
}  // namespace detail

}  // namespace engine
