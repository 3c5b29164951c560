/*
 * Runs the target side of peer messaging: the graph of parents and children, message posting,
 * sinks with their subscribers, worker pumps and the final detach. The objects hold little more
 * than an id; their records live in one shared state in VantrohubCore, used under its lock, where
 * a non-null obj marks a target that still takes calls. A posted message is routed and queued as a
 * job under the lock, and pumps are signalled and user-interface posts flushed after it is
 * released. Sink calls are queued once per matching subscriber. DetachTarget undoes a target's
 * links before its object goes.
 */
#include "QelpeerTarget.h"
#include "VantrohubCore.h"
#include <algorithm>

namespace QelpeerTarget_detail {

// Enters the object under a fresh id. It can be found from here on, although the constructors of
// derived classes have yet to run.
unsigned NewTarget(const QString& name, unsigned flags, QelpeerTarget* obj)
{
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    const unsigned id = s.nextTarget++;
    VantrohubCore::TargetRec rec;
    rec.obj = obj;
    rec.name = name;
    rec.flags = flags;
    s.targets.emplace(id, std::move(rec));
    return id;
}

// Removes every occurrence of the id and does nothing when it is absent.
void EraseId(std::vector<unsigned>& v, unsigned id)
{
    v.erase(std::remove(v.begin(), v.end(), id), v.end());
}

// True when `ancestor` is reachable upwards from `id` (or is id).
bool IsAboveLocked(unsigned id, unsigned ancestor)
{
    auto& s = VantrohubCore::S();
    // Breadth-first walk upwards. The vector grows while it is read, so it is walked by index: an
    // insert may move its elements. With A below B and C, and both below D, D is queued twice but
    // expanded once, thanks to seen.
    std::vector<unsigned> queue{id};
    std::unordered_map<unsigned, bool> seen;
    for (size_t i = 0; i < queue.size(); ++i) {
        const unsigned t = queue[i];
        if (t == ancestor)
            return true;
        if (seen[t])
            continue;
        seen[t] = true;
        auto it = s.targets.find(t);
        if (it != s.targets.end())
            queue.insert(queue.end(), it->second.parents.begin(), it->second.parents.end());
    }
    return false;
}

// Where a message goes: what routing depends on, and the result. Messages of
// one batch that agree in the first three share the last two (the lock is held
// for the whole batch, so nothing they depend on changes in between).
struct MsgRoute
{
    Qelpaddr to;
    unsigned owner = 0;
    bool reply = false;
    unsigned hub = 0;
    VantrohubCore::Route route;
    bool routed = false;   // false: nowhere to go
    bool valid = false;    // made by RouteMsgLocked

    bool Covers(const QelpeerMsg& msg) const
    {
        // A default-made route covers nothing, so the first message of a batch is always routed.
        return valid && msg.GetOwnerID() == owner && msg.IsReply() == reply && msg.GetTo() == to;
    }
};

// A reply takes its owner's route while that target is alive; otherwise, as for a plain request,
// the hub named by the to-address decides. Example: a reply to "MFC" owned by live target 7 goes
// to target 7; once 7 has detached, the same reply takes the route of the hub "MFC". With neither
// a living owner nor a hub, routed ends up false.
MsgRoute RouteMsgLocked(unsigned poster, const QelpeerMsg& msg)
{
    using namespace VantrohubCore;
    State& s = S();
    MsgRoute r;
    r.valid = true;
    r.to = msg.GetTo();
    r.owner = msg.GetOwnerID();
    r.reply = msg.IsReply();
    // Resolved even when the owner gets the message, since the job carries the hub along as
    // hubTarget.
    r.hub = ResolveHubLocked(poster, msg.GetTo());
    auto ownerRec = r.owner ? s.targets.find(r.owner) : s.targets.end();
    const bool ownerAlive = ownerRec != s.targets.end() && ownerRec->second.obj;
    r.routed = true;
    if (r.reply && ownerAlive)
        r.route = TargetRouteLocked(r.owner);
    else if (r.hub)
        r.route = HubRouteLocked(r.hub);
    else
        r.routed = false;
    return r;
}

// Queues one message on its route (lock held); false when it has nowhere to go.
bool QueueRoutedLocked(const MsgRoute& r, std::shared_ptr<QelpeerMsg> msg, std::vector<VantrohubCore::UIPost>& posts,
                       std::vector<unsigned>& wake)
{
    using namespace VantrohubCore;
    if (!r.routed)
        return false;
    const unsigned hub = r.hub;
    const Route& route = r.route;
    auto job = std::make_unique<Job>();
    job->kind = Job::Kind::Message;
    job->msg = std::move(msg);
    job->hubTarget = hub;
    // Who has to be told is gathered in posts and wake; the caller does the telling after it has
    // unlocked.
    EnqueueQuietLocked(route, std::move(job), posts, wake);
    return true;
}

// Queues one message. The result speaks of queuing only: 1 means that a route was found, not that
// a handler has run or will accept the message.
int PostMsg(unsigned poster, std::shared_ptr<QelpeerMsg> msg)
{
    using namespace VantrohubCore;
    std::vector<UIPost> posts;
    std::vector<std::shared_ptr<Pump>> woken;
    {
        auto lock = Lock();
        std::vector<unsigned> wake;
        const MsgRoute r = RouteMsgLocked(poster, *msg);
        if (!QueueRoutedLocked(r, std::move(msg), posts, wake))
            return 0;
        // Turned into shared pointers while the lock is held, so a pump that is closed right after
        // unlocking still exists when it is signalled.
        woken = PumpsToSignalLocked(wake);
    }
    // Done without the lock, so a thread woken here does not at once have to wait for the poster
    // to release it.
    SignalPumps(woken);
    FlushPosts(posts);
    return 1;
}

// Queues a batch in the order of the vector under a single hold of the lock and returns how many
// messages found a route. If one of three has neither a living owner nor a known hub, the other
// two are still queued and the result is 2.
int PostMsgs(unsigned poster, std::vector<QelpeerMsg>&& msgs)
{
    using namespace VantrohubCore;
    // Built before the lock is taken: the copies need no lock.
    std::vector<std::shared_ptr<QelpeerMsg>> held;
    held.reserve(msgs.size());
    for (QelpeerMsg& m : msgs)
        held.push_back(std::make_shared<QelpeerMsg>(std::move(m)));
    // The elements have been moved from; the caller gets its vector back empty, whatever number is
    // taken below.
    msgs.clear();
    std::vector<UIPost> posts;
    std::vector<std::shared_ptr<Pump>> woken;
    int taken = 0;
    {
        auto lock = Lock();
        std::vector<unsigned> wake;
        MsgRoute r;
        for (auto& m : held) {
            // Only the latest route is kept. With equal owner and reply flag, the addresses
            // "ODBC", "ODBC", "MFC" are routed twice, but "ODBC", "MFC", "ODBC" three times, so
            // grouping a batch by address saves work.
            if (!r.Covers(*m))
                r = RouteMsgLocked(poster, *m);
            // The pointer is given away here, even when the message has no route, so Covers and
            // RouteMsgLocked must read it first.
            taken += QueueRoutedLocked(r, std::move(m), posts, wake) ? 1 : 0;
        }
        woken = PumpsToSignalLocked(wake);
    }
    SignalPumps(woken);
    FlushPosts(posts);
    return taken;
}

// Queues a sink call for one target or, when to is null, for the subscribers of the code, and
// returns how many calls were queued. With the subscriptions (5, 2835), (8, 2835) and (8, 2844),
// posting code 2835 to the subscribers gives 2. An unknown sink gives 0.
int PostSink(unsigned sink, unsigned code, QelpeerTarget* to, const DovraField* field, WPARAM wParam, LPARAM lParam)
{
    using namespace VantrohubCore;
    std::vector<UIPost> posts;
    int queued = 0;
    {
        auto lock = Lock();
        State& s = S();
        auto it = s.sinks.find(sink);
        if (it == s.sinks.end())
            return 0;
        // A target named directly is called whether or not it has subscribed to the sink; it only
        // has to be alive.
        if (to) {
            auto t = s.targets.find(to->GetTargetID());
            if (t == s.targets.end() || !t->second.obj)
                return 0;
            QueueSinkCallLocked(sink, code, to->GetTargetID(), field, wParam, lParam, true, posts);
            queued = 1;
        } else {
            for (const auto& [target, c] : it->second.subs) {
                // The codes must be equal: a subscription under code 0 is no wildcard here,
                // although 0 means all codes when cancelling.
                if (c != code)
                    continue;
                QueueSinkCallLocked(sink, code, target, field, wParam, lParam, false, posts);
                ++queued;
            }
        }
    }
    FlushPosts(posts);
    return queued;
}

} // namespace QelpeerTarget_detail

// --- Maps -------------------------------------------------------------------------------

const Qelp_MSGMAP::Entry* Qelp_MSGMAP::Find(const QString& name, QelpCategory category) const
{
    // Starts at the map itself and follows the bases, so a class's own entry hides a base entry of
    // the same name and category. Within one map the first match wins.
    for (const Qelp_MSGMAP* map = this; map; map = map->m_base) {
        for (const Entry& e : map->m_entries) {
            if (e.category == category && e.name == name)
                return &e;
        }
    }
    return nullptr;
}

const Qelp_SNKMAP::Entry* Qelp_SNKMAP::Find(unsigned code) const
{
    // Same order as for messages, nearest map first, but the code is the whole key.
    for (const Qelp_SNKMAP* map = this; map; map = map->m_base) {
        for (const Entry& e : map->m_entries) {
            if (e.code == code)
                return &e;
        }
    }
    return nullptr;
}

const Qelp_MSGMAP* QelpeerTarget::QelpeerMsgMap()
{
    // The root of a map chain: it has no base and no entries, so a search that gets here ends with
    // null. Being static, it outlives the pointers handed out.
    static const Qelp_MSGMAP map(nullptr, {});
    return &map;
}

const Qelp_SNKMAP* QelpeerTarget::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(nullptr, {});
    return &map;
}

// --- Life ----------------------------------------------------------------------------------

QelpeerTarget::QelpeerTarget(QAnyStringView name, unsigned flags)
    : m_id(QelpeerTarget_detail::NewTarget(name.toString(), flags, this))
{
}

// Copies only name and flags. The new object has its own id and starts without parents, children,
// sinks or subscriptions.
QelpeerTarget::QelpeerTarget(const QelpeerTarget& other)
    : m_id(QelpeerTarget_detail::NewTarget(other.GetTargetName(), other.GetTargetFlags(), this))
{
}

// Takes over name and flags; this target keeps its own id, links and sinks, so messages under way
// to it are not redirected.
QelpeerTarget& QelpeerTarget::operator=(const QelpeerTarget& other)
{
    if (this == &other)
        return *this;
    // Both are read before the lock is taken below, because the getters take it themselves.
    const QString name = other.GetTargetName();
    const unsigned flags = other.GetTargetFlags();
    auto lock = VantrohubCore::Lock();
    auto it = VantrohubCore::S().targets.find(m_id);
    if (it != VantrohubCore::S().targets.end()) {
        it->second.name = name;
        it->second.flags = flags;
    }
    return *this;
}

QelpeerTarget::~QelpeerTarget()
{
    // Does nothing if a derived destructor has already detached, as QelpeerHub's does. A class
    // whose handlers use its own members needs that earlier call, because those members are
    // already destroyed by the time this runs.
    DetachTarget();
}

// Works in a fixed order: unlink the target so that nothing new reaches it, wait for calls still
// running on other threads, erase the record, then close its pumps without the lock. A second call
// finds no record and returns.
void QelpeerTarget::DetachTarget()
{
    using namespace VantrohubCore;
    using QelpeerTarget_detail::EraseId;
    std::vector<unsigned> pumps;
    std::vector<std::unique_ptr<Job>> dropped;
    {
        auto lock = PlainLock();
        State& s = S();
        auto it = s.targets.find(m_id);
        if (it == s.targets.end())
            return;
        TargetRec& rec = it->second;
        rec.obj = nullptr;   // no new call starts
        // Each link is stored on both sides, so the neighbours must forget this id too. Children
        // are not detached along with it; they just lose one parent.
        for (unsigned p : rec.parents) {
            if (auto pt = s.targets.find(p); pt != s.targets.end())
                EraseId(pt->second.children, m_id);
        }
        for (unsigned c : rec.children) {
            if (auto ct = s.targets.find(c); ct != s.targets.end())
                EraseId(ct->second.parents, m_id);
        }
        rec.parents.clear();
        rec.children.clear();
        // Sinks go with their owner, and with them the subscriptions that other targets hold
        // there. The loop after this removes the opposite kind, this target's subscriptions to the
        // remaining sinks.
        for (unsigned sk : rec.sinks)
            s.sinks.erase(sk);
        rec.sinks.clear();
        for (auto& [id, sink] : s.sinks) {
            std::erase_if(sink.subs, [&](const std::pair<unsigned, unsigned>& sub) { return sub.first == m_id; });
        }
        // Only the ids are collected here, since closing happens after the lock is released.
        for (const auto& [id, p] : s.pumps) {
            if (p->ownerTarget == m_id)
                pumps.push_back(id);
        }
        if (auto h = s.hubs.find(m_id); h != s.hubs.end()) {
            if (h->second.pump)
                pumps.push_back(h->second.pump);
            for (auto u = s.uiPumps.begin(); u != s.uiPumps.end();) {
                u = u->second.hubTarget == m_id ? s.uiPumps.erase(u) : std::next(u);
            }
            s.hubs.erase(h);
        }
        // Calls already running on other threads finish first.
        const unsigned me = ThreadIdLocked();
        // Waiting releases the lock, so the record is looked up anew at each check. Entries of the
        // calling thread do not count, or a handler that destroys its own target would wait for
        // itself forever. If busyOn holds 3, 3 and 9 and this is thread 3, the wait lasts until 9
        // is gone.
        s.idleCv.wait(lock, [&] {
            auto cur = s.targets.find(m_id);
            if (cur == s.targets.end())
                return true;
            const auto& busy = cur->second.busyOn;
            return std::all_of(busy.begin(), busy.end(), [&](unsigned t) { return t == me; });
        });
        // Erased by id and not through the iterator found earlier, because other threads may have
        // changed the map during the wait.
        s.targets.erase(m_id);
    }
    // A pump listed twice is closed once: 9, 4, 9 becomes 4, 9.
    std::sort(pumps.begin(), pumps.end());
    pumps.erase(std::unique(pumps.begin(), pumps.end()), pumps.end());
    for (unsigned p : pumps)
        VantrohubCore::ClosePumpById(p);
}

QString QelpeerTarget::GetTargetName() const
{
    auto lock = VantrohubCore::Lock();
    auto it = VantrohubCore::S().targets.find(m_id);
    return it == VantrohubCore::S().targets.end() ? QString() : it->second.name;
}

unsigned QelpeerTarget::GetTargetFlags() const
{
    auto lock = VantrohubCore::Lock();
    auto it = VantrohubCore::S().targets.find(m_id);
    return it == VantrohubCore::S().targets.end() ? 0 : it->second.flags;
}

// --- Registration -------------------------------------------------------------------------

int QelpeerTarget::RegisterTarget(QelpeerTarget* child, unsigned /*regId*/)
{
    if (!child || child == this)
        return 0;
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    auto me = s.targets.find(m_id);
    auto ch = s.targets.find(child->m_id);
    if (me == s.targets.end() || ch == s.targets.end() || !me->second.obj || !ch->second.obj)
        return 0;
    auto& parents = ch->second.parents;
    // Registering the same child again succeeds without a second link, so one UnregisterTarget is
    // enough to undo it.
    if (std::find(parents.begin(), parents.end(), m_id) != parents.end())
        return 1;
    // With A above B and B above C, registering A under C finds A on the way up from C and is
    // refused.
    if (QelpeerTarget_detail::IsAboveLocked(m_id, child->m_id))
        return 0;   // would make a cycle
    parents.push_back(m_id);
    me->second.children.push_back(child->m_id);
    return 1;
}

int QelpeerTarget::UnregisterTarget(QelpeerTarget* child)
{
    if (!child)
        return 0;
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    auto me = s.targets.find(m_id);
    auto ch = s.targets.find(child->m_id);
    if (me == s.targets.end() || ch == s.targets.end())
        return 0;
    auto& parents = ch->second.parents;
    // Only a direct link can be removed; a grandchild gives 0.
    if (std::find(parents.begin(), parents.end(), m_id) == parents.end())
        return 0;
    QelpeerTarget_detail::EraseId(parents, m_id);
    QelpeerTarget_detail::EraseId(me->second.children, child->m_id);
    return 1;
}

bool QelpeerTarget::IsRegistered() const
{
    auto lock = VantrohubCore::Lock();
    auto it = VantrohubCore::S().targets.find(m_id);
    // Looks at parents only, so a hub at the root of its tree answers false.
    return it != VantrohubCore::S().targets.end() && !it->second.parents.empty();
}

Qelpaddr QelpeerTarget::GetQelpaddrHub() const
{
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    const unsigned hub = VantrohubCore::HomeHubLocked(m_id);
    auto it = s.hubs.find(hub);
    // Without a home hub the result is an empty address, which callers can test with IsEmpty.
    return it == s.hubs.end() ? Qelpaddr() : Qelpaddr(it->second.name);
}

// --- Messages -----------------------------------------------------------------------------

void QelpeerTarget::AssignOwnership(QelpeerMsg& msg) const
{
    // Has to happen before posting: the queue gets its own message, so marking the poster's object
    // later has no effect on it.
    msg.SetOwnerID(m_id);
}

bool QelpeerTarget::HasOwnership(const QelpeerMsg& msg) const
{
    return msg.GetOwnerID() == m_id;
}

int QelpeerTarget::PostQelpeerMsg(const QelpeerMsg& msg)
{
    // The deep copy is made before PostMsg takes the lock, so a large payload does not hold up
    // other posters.
    return QelpeerTarget_detail::PostMsg(m_id, std::make_shared<QelpeerMsg>(msg));
}

int QelpeerTarget::PostQelpeerMsg(QelpeerMsg&& msg)
{
    return QelpeerTarget_detail::PostMsg(m_id, std::make_shared<QelpeerMsg>(std::move(msg)));
}

int QelpeerTarget::PostQelpeerMsgs(std::vector<QelpeerMsg>&& msgs)
{
    return QelpeerTarget_detail::PostMsgs(m_id, std::move(msgs));
}

int QelpeerTarget::ReflectQelpeerMsg(const QelpeerMsg& request)
{
    // The reflected copy keeps the request's owner and goes there first; without a living owner,
    // the hub named in the request's from-address gets it.
    return QelpeerTarget_detail::PostMsg(m_id, std::make_shared<QelpeerMsg>(request.ReflectFactory()));
}

// --- Sinks --------------------------------------------------------------------------------

unsigned QelpeerTarget::CreateTargetSink(QAnyStringView name)
{
    const QString text = name.toString();
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    auto me = s.targets.find(m_id);
    if (me == s.targets.end() || !me->second.obj)
        return 0;
    // A repeated name returns the existing id, so names are unique within one target, while two
    // targets may each own a sink of the same name.
    for (unsigned id : me->second.sinks) {
        auto sk = s.sinks.find(id);
        if (sk != s.sinks.end() && sk->second.name == text)
            return id;
    }
    const unsigned id = s.nextSink++;
    s.sinks[id] = VantrohubCore::Sink{text, m_id, {}};
    me->second.sinks.push_back(id);
    return id;
}

unsigned QelpeerTarget::LookupTargetSink(QAnyStringView name) const
{
    const QString text = name.toString();
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    // Searches the lists of sinks owned by targets, so a global sink from VantroSinkCreate is not
    // found here.
    return VantrohubCore::WalkUpLocked(m_id, [&](unsigned, const VantrohubCore::TargetRec& target) -> unsigned {
        for (unsigned id : target.sinks) {
            auto sk = s.sinks.find(id);
            if (sk != s.sinks.end() && sk->second.name == text)
                return id;
        }
        return 0;
    });
}

int QelpeerTarget::RegisterWithTargetSink(unsigned sink, unsigned code)
{
    return VantroSinkRegister(sink, this, code);
}

int QelpeerTarget::CancelTargetSinkRegistration(unsigned sink, unsigned code)
{
    return VantroSinkCancel(sink, this, code);
}

int QelpeerTarget::CloseTargetSink(unsigned sink)
{
    return VantroSinkClose(sink);
}

int QelpeerTarget::PostQelpeerSnc(unsigned sink, unsigned code, WPARAM wParam, LPARAM lParam)
{
    // The null target selects the subscribers of the code instead of one receiver.
    return QelpeerTarget_detail::PostSink(sink, code, nullptr, nullptr, wParam, lParam);
}

int QelpeerTarget::PostQelpeerSnc(unsigned sink, unsigned code, const DovraField* field, WPARAM wParam, LPARAM lParam)
{
    return QelpeerTarget_detail::PostSink(sink, code, nullptr, field, wParam, lParam);
}

int QelpeerTarget::PostQelpeerSnc(unsigned sink, unsigned code, const DovraField& field, WPARAM wParam, LPARAM lParam)
{
    return QelpeerTarget_detail::PostSink(sink, code, nullptr, &field, wParam, lParam);
}

// --- Global sinks -------------------------------------------------------------------------

unsigned VantroSinkCreate(QAnyStringView name)
{
    const QString text = name.toString();
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    // Owner 0 marks a global sink. A target's own sink of the same name is passed over, and a new
    // global one is made beside it.
    for (const auto& [id, sink] : s.sinks) {
        if (sink.owner == 0 && sink.name == text)
            return id;
    }
    const unsigned id = s.nextSink++;
    s.sinks[id] = VantrohubCore::Sink{text, 0, {}};
    return id;
}

unsigned VantroSinkLookup(QAnyStringView name)
{
    const QString text = name.toString();
    auto lock = VantrohubCore::Lock();
    for (const auto& [id, sink] : VantrohubCore::S().sinks) {
        if (sink.owner == 0 && sink.name == text)
            return id;
    }
    return 0;
}

int VantroSinkRegister(unsigned sink, QelpeerTarget* target, unsigned code)
{
    if (!target)
        return 0;
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    auto sk = s.sinks.find(sink);
    auto t = s.targets.find(target->GetTargetID());
    if (sk == s.sinks.end() || t == s.targets.end() || !t->second.obj)
        return 0;
    const std::pair<unsigned, unsigned> sub(target->GetTargetID(), code);
    auto& subs = sk->second.subs;
    // A repeated pair is not stored again, or the target would get each such call twice. One
    // target may still subscribe under several codes.
    if (std::find(subs.begin(), subs.end(), sub) == subs.end())
        subs.push_back(sub);
    return 1;
}

int VantroSinkCancel(unsigned sink, QelpeerTarget* target, unsigned code)
{
    if (!target)
        return 0;
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    auto sk = s.sinks.find(sink);
    if (sk == s.sinks.end())
        return 0;
    const unsigned id = target->GetTargetID();
    // Code 0 cancels all codes of this target on the sink. With (5, 2835), (5, 2844) and (8,
    // 2835), cancelling target 5 returns 2 for code 0 and 1 for code 2844.
    return int(std::erase_if(sk->second.subs, [&](const std::pair<unsigned, unsigned>& sub) {
        return sub.first == id && (code == 0 || sub.second == code);
    }));
}

int VantroSinkIsValid(unsigned sink)
{
    if (!sink)
        return 0;
    auto lock = VantrohubCore::Lock();
    return VantrohubCore::S().sinks.count(sink) ? 1 : 0;
}

int VantroSinkClose(unsigned sink)
{
    auto lock = VantrohubCore::Lock();
    auto& s = VantrohubCore::S();
    auto sk = s.sinks.find(sink);
    if (sk == s.sinks.end())
        return 0;
    // The owner's list is corrected first, because the owner is read through sk, which the erase
    // below invalidates.
    if (auto owner = s.targets.find(sk->second.owner); owner != s.targets.end())
        QelpeerTarget_detail::EraseId(owner->second.sinks, sink);
    s.sinks.erase(sk);
    return 1;
}

int PostVantroSink(unsigned sink, unsigned code, QelpeerTarget* to, WPARAM wParam, LPARAM lParam)
{
    return QelpeerTarget_detail::PostSink(sink, code, to, nullptr, wParam, lParam);
}

int PostVantroSink(unsigned sink, unsigned code, QelpeerTarget* to, const DovraField* field, WPARAM wParam, LPARAM lParam)
{
    return QelpeerTarget_detail::PostSink(sink, code, to, field, wParam, lParam);
}

// --- Pumps --------------------------------------------------------------------------------

int QelpeerTarget::SpawnPump(std::function<void()> worker, QAnyStringView name, unsigned* pumpId)
{
    auto lock = VantrohubCore::Lock();
    // The pump is started with this target's id as its owner, by which DetachTarget finds the
    // pumps it must close.
    const unsigned id = VantrohubCore::SpawnPumpLocked(std::move(worker), name.toString(), m_id);
    // Written on failure too, so the caller then reads 0 and no stale id.
    if (pumpId)
        *pumpId = id;
    return id ? 1 : 0;
}

int QelpeerTarget::ClosePump(unsigned pumpId)
{
    return VantrohubCore::ClosePumpById(pumpId);
}
