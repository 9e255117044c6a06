// The walkers: agents joining and leaving, their destinations, and each navigation phase's steps, by path following
// (each walker plans its own corners and walks them) or by the crowd. The per-frame steps and the path plans they
// make stay together in this file, so that they inline into each other.
#include "platform/navigation/NavigationSystemImpl.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/scene/Transform.h"

namespace platform {

namespace {

constexpr float kArriveEpsilon = 0.02f;

// Path followers measure their way across the floor: heights only follow the corners.
// In double, as hypotf itself works, for the same figures without its call.
float NavFlatDistance(Vector3 a, Vector3 b) {
    const double dx = static_cast<double>(a.x - b.x);
    const double dz = static_cast<double>(a.z - b.z);
    return static_cast<float>(std::sqrt(dx * dx + dz * dz));
}

}  // namespace

bool NavigationSystem::Impl::CreateCrowd(const NavMeshBuildSettings& s) {
    if (s.steering != NavSteering::Crowd) return true;
    crowd.reset(dtAllocCrowd());
    if (!crowd || !crowd->init(s.maxWalkingAgents, std::max(s.agentRadius, 1.0f), navMesh.get())) return false;
    dtQueryFilter* crowdFilter = crowd->getEditableFilter(0);
    crowdFilter->setIncludeFlags(kWalkFlag);
    crowdFilter->setExcludeFlags(0);
    // Avoidance qualities by ObstacleAvoidanceType; None turns avoidance off per agent instead.
    const unsigned char grids[4][3] = {{5, 1, 1}, {5, 2, 1}, {7, 2, 2}, {7, 2, 3}};
    for (int q = 0; q < 4; ++q) {
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
        p.velBias = 0.4f;
        p.adaptiveDivs = grids[q][0];
        p.adaptiveRings = grids[q][1];
        p.adaptiveDepth = grids[q][2];
        crowd->setObstacleAvoidanceParams(q, &p);
    }
    byCrowdIndex.assign(static_cast<std::size_t>(s.maxWalkingAgents), nullptr);
    return true;
}

int NavigationSystem::walkingAgentCount() const { return impl_->walking; }

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    Impl& d = *impl_;
    agent.system_ = this;
    agent.crowdIndex_ = -1;
    agent.walking_ = false;
    agent.agentOrder_ = d.nextAgentOrder++;
    agent.busy_ = false;
    if (d.freeSlots.empty()) {
        agent.slot_ = static_cast<std::uint32_t>(d.walkers.size());
        d.walkers.emplace_back();
    } else {
        agent.slot_ = d.freeSlots.back();
        d.freeSlots.pop_back();
    }
    NavWalker& w = d.walkers[agent.slot_];
    w = NavWalker{};
    w.agent = &agent;
    w.transform = &agent.transform();
    w.order = agent.agentOrder_;
    w.facedDirection = agent.facedDirection_;
    w.facedRotation = agent.facedRotation_;
    w.faceSettled = agent.faceSettled_;
    d.agents.push_back(&agent);
}

void NavigationSystem::Impl::KeepFacing(NavMeshAgent& agent) const {
    const NavWalker& w = WalkerOf(agent);
    agent.facedDirection_ = w.facedDirection;
    agent.facedRotation_ = w.facedRotation;
    agent.faceSettled_ = w.faceSettled;
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
    Impl& d = *impl_;
    AgentPark(agent);
    // Both lists are in enabling order: the agent is found by its order, not by a walk through thousands.
    auto& list = d.agents;
    const auto listed = std::lower_bound(list.begin(), list.end(), agent.agentOrder_,
                                         [](const NavMeshAgent* a, std::uint64_t order) { return a->agentOrder_ < order; });
    if (listed != list.end() && *listed == &agent) list.erase(listed);
    if (agent.busy_) {
        auto& busy = d.busy;
        const auto at = std::lower_bound(busy.begin(), busy.end(), agent.agentOrder_,
                                         [&d](std::uint32_t slot, std::uint64_t order) {
                                             return d.walkers[slot].order < order;
                                         });
        if (at != busy.end() && *at == agent.slot_) busy.erase(at);
        agent.busy_ = false;
    }
    d.KeepFacing(agent);
    d.walkers[agent.slot_].agent = nullptr;
    d.freeSlots.push_back(agent.slot_);
    agent.system_ = nullptr;
}

Vector3 NavigationSystem::AgentVelocity(const NavMeshAgent& agent) const { return impl_->WalkerOf(agent).velocity; }

void NavigationSystem::AgentPark(NavMeshAgent& agent) {
    Impl& d = *impl_;
    if (agent.crowdIndex_ >= 0 && d.crowd) {
        d.crowd->removeAgent(agent.crowdIndex_);
        d.byCrowdIndex[static_cast<std::size_t>(agent.crowdIndex_)] = nullptr;
    }
    if (agent.walking_) --d.walking;
    agent.walking_ = false;
    agent.crowdIndex_ = -1;
    NavWalker& w = d.WalkerOf(agent);
    w.velocity = {};
    w.currentSpeed = 0;
}

bool NavigationSystem::AgentJoin(NavMeshAgent& agent, Vector3 position) {
    Impl& d = *impl_;
    if (agent.crowdIndex_ >= 0) return true;
    if (!d.crowd) return false;
    dtCrowdAgentParams p{};
    p.radius = agent.radius;
    p.height = agent.height;
    p.maxAcceleration = agent.acceleration;
    p.maxSpeed = agent.speed;
    p.collisionQueryRange = agent.radius * 6.0f;
    p.pathOptimizationRange = agent.radius * 30.0f;
    p.separationWeight = 1.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_SEPARATION;
    const int avoidance = static_cast<int>(agent.obstacleAvoidanceType);
    if (agent.obstacleAvoidanceType != ObstacleAvoidanceType::None) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(avoidance, 0, 3));
    p.queryFilterType = 0;
    p.userData = &agent;
    const float pos[3] = {position.x, position.y, position.z};
    const int index = d.crowd->addAgent(pos, &p);
    if (index < 0) return false;
    const dtCrowdAgent* a = d.crowd->getAgent(index);
    if (a->state == DT_CROWDAGENT_STATE_INVALID) {  // not on the navmesh
        d.crowd->removeAgent(index);
        return false;
    }
    agent.crowdIndex_ = index;
    agent.walking_ = true;
    d.MarkBusy(agent);  // a rebuild may hand it to the path followers
    d.byCrowdIndex[static_cast<std::size_t>(index)] = &agent;
    ++d.walking;
    agent.appliedSpeed_ = agent.speed;
    agent.appliedAcceleration_ = agent.acceleration;
    agent.appliedRadius_ = agent.radius;
    agent.appliedHeight_ = agent.height;
    agent.appliedAvoidance_ = avoidance;
    d.WalkerOf(agent).lastWritten = agent.transform().position();
    return true;
}

bool NavigationSystem::AgentSetDestination(NavMeshAgent& agent, Vector3 target) {
    if (!EnsureBuilt()) return false;
    Impl& d = *impl_;
    dtPolyRef targetRef = 0;
    float snapped[3];
    if (!d.Snap(target, targetRef, snapped)) return false;
    agent.destination_ = NavToVector(snapped);
    agent.pathEnd_ = agent.destination_;
    agent.hasDestination_ = true;
    agent.arrived_ = false;
    agent.pathStatus_ = NavMeshPathStatus::PathComplete;
    if (agent.stopped_) return true;
    if (!d.crowd) {
        // Planned in the next navigation phase, so a burst of destinations in one frame costs one plan each.
        FollowerStart(agent);
        agent.needsPath_ = true;
        return true;
    }
    if (!AgentJoin(agent, agent.transform().position())) {
        agent.needsPath_ = true;  // tried again each phase
        d.MarkBusy(agent);
        return true;
    }
    agent.needsPath_ = false;
    d.crowd->requestMoveTarget(agent.crowdIndex_, targetRef, snapped);
    return true;
}

bool NavigationSystem::AgentWarp(NavMeshAgent& agent, Vector3 position) {
    if (!EnsureBuilt()) return false;
    Impl& d = *impl_;
    dtPolyRef ref = 0;
    float snapped[3];
    if (!d.Snap(position, ref, snapped)) return false;
    const bool walking = agent.walking_;
    AgentPark(agent);
    const Vector3 p = NavToVector(snapped);
    agent.transform().SetPosition(p);
    d.WalkerOf(agent).lastWritten = p;
    if (walking && agent.hasDestination_) AgentSetDestination(agent, agent.destination_);
    return true;
}

float NavigationSystem::FollowerRemaining(const NavMeshAgent& agent, const NavWalker& w, Vector3 here) {
    if (!agent.walking_ || agent.needsPath_ || w.nextCorner >= w.cornerCount) {
        return NavFlatDistance(here, agent.pathEnd_);
    }
    return NavFlatDistance(here, w.corner) + w.after;
}

float NavigationSystem::AgentRemaining(const NavMeshAgent& agent) const {
    if (!agent.hasDestination_) return 0;
    const Vector3 here = agent.transform().position();
    const Impl& d = *impl_;
    if (!d.crowd) return FollowerRemaining(agent, d.WalkerOf(agent), here);
    if (agent.crowdIndex_ < 0 || !d.crowd) return Vector3::Distance(here, agent.pathEnd_);
    const dtCrowdAgent* a = const_cast<dtCrowd&>(*d.crowd).getAgent(agent.crowdIndex_);
    if (a->targetState != DT_CROWDAGENT_TARGET_VALID || a->ncorners == 0) {
        return Vector3::Distance(here, agent.pathEnd_);
    }
    float length = 0;
    Vector3 previous = NavToVector(a->npos);
    for (int i = 0; i < a->ncorners; ++i) {
        const Vector3 corner = NavToVector(&a->cornerVerts[i * 3]);
        length += Vector3::Distance(previous, corner);
        previous = corner;
    }
    if ((a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END) == 0) {
        length += Vector3::Distance(previous, agent.pathEnd_);
    }
    return length;
}

bool NavigationSystem::AgentPathPending(const NavMeshAgent& agent) const {
    if (!agent.hasDestination_ || agent.stopped_ || agent.arrived_) return false;
    if (agent.needsPath_) return true;
    if (agent.crowdIndex_ < 0 || !impl_->crowd) return false;
    const dtCrowdAgent* a = const_cast<dtCrowd&>(*impl_->crowd).getAgent(agent.crowdIndex_);
    return a->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Beside the frame, which asks it first.
bool NavigationSystem::built() const { return impl_->navMesh != nullptr; }

void NavigationSystem::Update(float dt) {
    Impl& d = *impl_;
    if (d.agents.empty() && d.obstacles.empty() && !built()) return;
    if (!EnsureBuilt()) return;
    const bool changed = UpdateCarving(dt);
    if (d.crowd) {
        UpdateCrowd(dt);
    } else {
        UpdateFollowers(dt, changed);
    }
}

// Inline into the steps: most leave at the check that the walker still faces its way.
[[gnu::always_inline]] inline void NavigationSystem::FaceVelocity(const NavMeshAgent& agent, NavWalker& w, float dt) {
    if (!agent.updateRotation) return;
    const Vector3 flat{w.velocity.x, 0, w.velocity.z};
    if (Vector3::Dot(flat, flat) <= 0.01f) return;
    const Quaternion now = w.transform->rotation();
    if (w.faceSettled && now == w.facedRotation) {
        const Vector3 f = w.facedDirection;
        const float dot = flat.x * f.x + flat.z * f.z;
        const float cross = flat.x * f.z - flat.z * f.x;
        if (dot > 0 && std::fabs(cross) <= 1e-4f * dot) return;  // still facing its way
    }
    FaceTurn(agent, w, dt, flat, now);
}

void NavigationSystem::FaceTurn(const NavMeshAgent& agent, NavWalker& w, float dt, Vector3 flat, Quaternion now) {
    Transform& t = *w.transform;
    const Quaternion want = Quaternion::LookRotation(flat);
    const float angle = Quaternion::Angle(now, want);
    const float step = agent.angularSpeed * dt;
    w.faceSettled = angle <= step;
    if (angle >= 1e-3f) t.SetRotation(w.faceSettled ? want : Quaternion::Slerp(now, want, step / angle));
    w.facedDirection = flat;
    w.facedRotation = t.rotation();
}

void NavigationSystem::UpdateCrowd(float dt) {
    Impl& d = *impl_;
    // Agents: settings changes, moved transforms, waiting destinations.
    for (NavMeshAgent* agent : d.agents) {
        if (agent->needsPath_ && agent->hasDestination_ && !agent->stopped_) {
            agent->needsPath_ = false;
            AgentSetDestination(*agent, agent->destination_);
        }
        if (agent->crowdIndex_ < 0) continue;
        const Vector3 here = agent->transform().position();
        if (Vector3::Distance(here, d.WalkerOf(*agent).lastWritten) > 1e-4f) {  // moved by game code: walk on from there
            AgentPark(*agent);
            AgentSetDestination(*agent, agent->destination_);
            if (agent->crowdIndex_ < 0) continue;
        }
        const int avoidance = static_cast<int>(agent->obstacleAvoidanceType);
        if (agent->speed != agent->appliedSpeed_ || agent->acceleration != agent->appliedAcceleration_ ||
            agent->radius != agent->appliedRadius_ || agent->height != agent->appliedHeight_ ||
            avoidance != agent->appliedAvoidance_) {
            dtCrowdAgentParams p = d.crowd->getAgent(agent->crowdIndex_)->params;
            p.maxSpeed = agent->speed;
            p.maxAcceleration = agent->acceleration;
            p.radius = agent->radius;
            p.height = agent->height;
            p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(avoidance, 0, 3));
            if (agent->obstacleAvoidanceType == ObstacleAvoidanceType::None) {
                p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
            } else {
                p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            }
            d.crowd->updateAgentParameters(agent->crowdIndex_, &p);
            agent->appliedSpeed_ = agent->speed;
            agent->appliedAcceleration_ = agent->acceleration;
            agent->appliedRadius_ = agent->radius;
            agent->appliedHeight_ = agent->height;
            agent->appliedAvoidance_ = avoidance;
        }
    }
    if (d.walking == 0 || dt <= 0) return;

    d.crowd->update(dt, nullptr);

    // Write back; arrivals leave the crowd.
    for (std::size_t i = 0; i < d.byCrowdIndex.size(); ++i) {
        NavMeshAgent* agent = d.byCrowdIndex[i];
        if (agent == nullptr) continue;
        const dtCrowdAgent* a = d.crowd->getAgent(static_cast<int>(i));
        const Vector3 p = NavToVector(a->npos);
        NavWalker& w = d.WalkerOf(*agent);
        agent->transform().SetPosition(p);
        w.lastWritten = p;
        w.velocity = NavToVector(a->vel);
        if (a->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            agent->pathStatus_ = NavMeshPathStatus::PathInvalid;
            agent->arrived_ = true;
            AgentPark(*agent);
            continue;
        }
        if (a->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        // The crowd plans again when carving changes its corridor, so a partial path can become complete.
        agent->pathStatus_ = a->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
        if (a->partial) {
            if (a->ncorners > 0) agent->pathEnd_ = NavToVector(&a->cornerVerts[(a->ncorners - 1) * 3]);
        } else {
            agent->pathEnd_ = agent->destination_;
        }
        FaceVelocity(*agent, w, dt);
        // The corridor drops corners closer than a centimetre, so no corners at all means the end is reached.
        const bool endKnown =
            a->ncorners == 0 || (a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
        // Arrived when within stopping distance, or when the next step would carry it past that. A partial path
        // ends on the navmesh's edge, often in a corner, which avoidance keeps the agent off: near it, or stalled
        // before it, is as far as it gets.
        const float speed = w.velocity.Magnitude();
        const float step = speed * dt;
        const float close = a->partial ? std::max(agent->stoppingDistance, agent->radius * 2 + kArriveEpsilon)
                                       : std::max(agent->stoppingDistance, kArriveEpsilon);
        const float remaining = AgentRemaining(*agent);
        const bool stalled = a->partial && remaining < agent->radius * 4 && speed < 0.05f;
        if (endKnown && (remaining <= close + step || stalled)) {
            agent->arrived_ = true;
            AgentPark(*agent);
        }
    }
}


// ---- path following ----
// Each walker plans once and walks its corners; walkers neither avoid nor push each other and may pass through
// one another, which keeps a full bar's cost linear in its guests.

void NavigationSystem::FollowerStart(NavMeshAgent& agent) {
    if (agent.walking_) return;
    agent.walking_ = true;
    impl_->MarkBusy(agent);
    ++impl_->walking;
    NavWalker& w = impl_->WalkerOf(agent);
    w.currentSpeed = 0;
    w.velocity = {};
    w.lastWritten = w.transform->position();
}

void NavigationSystem::FollowerPlan(NavMeshAgent& agent, NavWalker& w, Vector3& here) {
    agent.needsPath_ = false;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    const bool found = PlanCorners(here, agent.destination_, agent.corners_, status);
    w.cornerCount = static_cast<std::uint32_t>(agent.corners_.size());
    if (!found) {
        // Off the navmesh, or its goal gone with a rebuild: it gives up where it stands.
        agent.pathStatus_ = NavMeshPathStatus::PathInvalid;
        agent.arrived_ = true;
        AgentPark(agent);
        return;
    }
    agent.pathStatus_ = status;
    agent.pathEnd_ = agent.corners_.back();
    const std::vector<Vector3>& corners = agent.corners_;
    agent.cornersAfter_.reserve(corners.capacity());
    agent.cornersAfter_.resize(corners.size());
    float after = 0;
    for (std::size_t i = corners.size(); i-- > 0;) {
        agent.cornersAfter_[i] = after;
        if (i > 0) after += NavFlatDistance(corners[i - 1], corners[i]);
    }
    // The first corner is its own position snapped onto the navmesh: only a walker clearly off the navmesh walks
    // there first, the others head for the next corner at once.
    const Vector3 start = agent.corners_.front();
    const bool onMesh = NavFlatDistance(start, here) <= agent.radius;
    w.nextCorner = onMesh && agent.corners_.size() > 1 ? 1 : 0;
    w.corner = corners[w.nextCorner];
    w.after = agent.cornersAfter_[w.nextCorner];
    if (onMesh && here.y != start.y) {  // stands on the navmesh's surface, as it walks on it
        here.y = start.y;
        w.transform->SetPosition(here);
        w.lastWritten = here;
    }
}

void NavigationSystem::FollowerAdvance(NavMeshAgent& agent, NavWalker& w, Vector3 here, float dt, bool planned) {
    // The distance left from where its transform stands: here, unless a plan just put it on the navmesh's surface
    // (under a parent, the transform's reading of that may differ from here in the last bit).
    float remaining = 0;
    // The flat distance from here to the next corner, when measured for the distance left: the first leg below.
    float firstLeg = 0;
    bool firstLegKnown = false;
    if (agent.hasDestination_) {
        const Vector3 at = planned ? w.transform->position() : here;
        if (!agent.walking_ || agent.needsPath_ || w.nextCorner >= w.cornerCount) {
            remaining = NavFlatDistance(at, agent.pathEnd_);
        } else {
            firstLeg = NavFlatDistance(at, w.corner);
            firstLegKnown = at == here;
            remaining = firstLeg + w.after;
        }
    }
    const float stop = std::max(agent.stoppingDistance, kArriveEpsilon);
    if (remaining > stop) {
        // Speeds up at its acceleration and brakes so that it comes to rest at its stopping distance.
        float speed = agent.speed;
        if (agent.acceleration > 0) {
            speed = std::min(speed, w.currentSpeed + agent.acceleration * dt);
            // Braking only matters near the end: far from it the root is plainly above the speed, so skip it.
            const float room = 2 * agent.acceleration * (remaining - stop);
            if (!(room > speed * speed * 1.001f)) speed = std::min(speed, std::sqrt(room));
        }
        speed = std::max(speed, 0.0f);
        float budget = std::min(speed * dt, remaining - stop);
        float walked = 0;
        Vector3 p = here;
        while (budget > 0 && w.nextCorner < w.cornerCount) {
            const Vector3 corner = w.corner;
            const float length = firstLegKnown ? firstLeg : NavFlatDistance(p, corner);
            firstLegKnown = false;
            if (length <= budget) {
                p = corner;
                budget -= length;
                walked += length;
                // Round a corner: the next one comes from the agent's list.
                if (++w.nextCorner < w.cornerCount) {
                    w.corner = agent.corners_[w.nextCorner];
                    w.after = agent.cornersAfter_[w.nextCorner];
                }
            } else {
                p = p + (corner - p) * (budget / length);
                walked += budget;
                budget = 0;
            }
        }
        w.currentSpeed = speed;
        w.velocity = (p - here) / dt;
        w.transform->SetPosition(p);
        w.lastWritten = p;
        FaceVelocity(agent, w, dt);
        if (remaining - walked > stop + 1e-4f && w.nextCorner < w.cornerCount) return;
    }
    agent.arrived_ = true;
    AgentPark(agent);
}

namespace {

// Hints only: a walker record's two lines, and (once those are in) the lines of its agent and transform that a step
// reads.
void NavPrefetchRecord(const NavWalker& w) {
    const auto* bytes = reinterpret_cast<const char*>(&w);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
}

}  // namespace

void NavigationSystem::NavPrefetchPlace(const NavWalker& w) {
    const NavMeshAgent& agent = *w.agent;
    __builtin_prefetch(&agent.speed);
    __builtin_prefetch(&agent.walking_);
    w.transform->PrefetchPlacement();
}

void NavigationSystem::UpdateFollowers(float dt, bool navmeshChanged) {
    Impl& d = *impl_;
    // Standing agents are not in the busy list; nothing in this loop adds to it (only the agent at hand starts) or
    // enables an agent (so the records stay where they are).
    std::vector<std::uint32_t>& busy = d.busy;
    NavWalker* walkers = d.walkers.data();
    const std::size_t count = busy.size();
    std::size_t kept = 0;
    const bool strides = dt > 0 && !navmeshChanged;
    for (std::size_t i = 0; i < count; ++i) {
        NavWalker& w = walkers[busy[i]];
        // The records are in slot order, the agents and transforms scattered over the heap: the next ones are fetched
        // while this one walks.
        if (i + 6 < count) NavPrefetchRecord(walkers[busy[i + 6]]);
        if (i + 3 < count) NavPrefetchPlace(walkers[busy[i + 3]]);
        NavMeshAgent& agent = *w.agent;
        if (!(strides && FollowerStride(agent, w, dt))) FollowerStep(agent, w, dt, navmeshChanged);
        if (agent.walking_ || agent.needsPath_) {
            busy[kept++] = busy[i];
        } else {
            agent.busy_ = false;
        }
    }
    busy.resize(kept);
}

bool NavigationSystem::FollowerStride(NavMeshAgent& agent, NavWalker& w, float dt) {
    // FollowerStep and FollowerAdvance for this one case, the same sums in the same order (the phase asks only
    // with time passing over an unchanged navmesh).
    if (!agent.walking_ || agent.needsPath_ || !agent.hasDestination_) return false;
    if (w.nextCorner >= w.cornerCount) return false;
    const Vector3 here = w.transform->position();
    if (!(here == w.lastWritten)) return false;
    const float firstLeg = NavFlatDistance(here, w.corner);
    const float remaining = firstLeg + w.after;
    const float stop = std::max(agent.stoppingDistance, kArriveEpsilon);
    if (!(remaining > stop)) return false;
    float speed = agent.speed;
    if (agent.acceleration > 0) {
        speed = std::min(speed, w.currentSpeed + agent.acceleration * dt);
        const float room = 2 * agent.acceleration * (remaining - stop);
        if (!(room > speed * speed * 1.001f)) speed = std::min(speed, std::sqrt(room));
    }
    speed = std::max(speed, 0.0f);
    const float budget = std::min(speed * dt, remaining - stop);
    float walked = 0;
    Vector3 p = here;
    if (budget > 0) {
        if (firstLeg <= budget) return false;  // rounds the corner
        p = p + (w.corner - p) * (budget / firstLeg);
        walked += budget;
    }
    w.currentSpeed = speed;
    w.velocity = (p - here) / dt;
    w.transform->SetPosition(p);
    w.lastWritten = p;
    FaceVelocity(agent, w, dt);
    if (!(remaining - walked > stop + 1e-4f)) {
        agent.arrived_ = true;
        AgentPark(agent);
    }
    return true;
}

void NavigationSystem::FollowerStep(NavMeshAgent& agent, NavWalker& w, float dt, bool navmeshChanged) {
    // Destinations from before a rebuild walk on.
    if (!agent.walking_ && agent.needsPath_) {
        if (!agent.hasDestination_ || agent.stopped_ || agent.arrived_) {
            agent.needsPath_ = false;
            return;
        }
        FollowerStart(agent);
    }
    if (!agent.walking_) return;
    Vector3 here = w.transform->position();
    // Moved by game code, or the navmesh changed under its path: planned again from where it is.
    if (navmeshChanged || (here != w.lastWritten && Vector3::Distance(here, w.lastWritten) > 1e-4f)) {
        agent.needsPath_ = true;
    }
    const bool planned = agent.needsPath_;
    if (planned) {
        FollowerPlan(agent, w, here);
        if (!agent.walking_) return;
    }
    if (dt > 0) FollowerAdvance(agent, w, here, dt, planned);
}

bool NavigationSystem::PlanCorners(Vector3 from, Vector3 to, std::vector<Vector3>& out, NavMeshPathStatus& result) {
    Impl& d = *impl_;
    if (const NavPlanMemo::Entry* kept = d.plans.Find(from, to)) {
        out.clear();
        result = kept->status;
        if (!kept->found) return false;
        // Room for a typical path at once, as a plan made anew leaves it.
        out.reserve(std::max<std::size_t>(kept->count, 16));
        out.insert(out.end(), kept->corners, kept->corners + kept->count);
        return true;
    }
    const bool found = d.PlanFresh(from, to, out, result);
    d.plans.Offer(from, to, found, result, out);
    return found;
}

bool NavigationSystem::Impl::PlanFresh(Vector3 from, Vector3 to, std::vector<Vector3>& out,
                                       NavMeshPathStatus& result) const {
    out.clear();
    result = NavMeshPathStatus::PathInvalid;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (!Snap(from, startRef, start) || !Snap(to, endRef, end)) return false;
    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    const dtStatus status = query->findPath(startRef, endRef, start, end, &filter, polys, &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return false;
    float endPoint[3];
    dtVcopy(endPoint, end);
    const bool complete = polys[polyCount - 1] == endRef;
    if (!complete) query->closestPointOnPoly(polys[polyCount - 1], end, endPoint, nullptr);
    float corners[kMaxPathPolys * 3];
    int cornerCount = 0;
    query->findStraightPath(start, endPoint, polys, polyCount, corners, nullptr, nullptr, &cornerCount, kMaxPathPolys);
    if (cornerCount == 0) return false;
    // Room for a typical path at once, so that an agent's later plans reuse it.
    out.reserve(std::max<std::size_t>(static_cast<std::size_t>(cornerCount), 16));
    for (int i = 0; i < cornerCount; ++i) out.push_back(NavToVector(&corners[i * 3]));
    result = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return true;
}

}  // namespace platform
