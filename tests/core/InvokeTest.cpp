/*
 * Checks that calls delayed by name run in the order they fall due, even when one of them starts a
 * routine or asks for another call during the same pass. Caller logs each call in its own list,
 * which the test compares after each of two frames.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

using namespace eng;

namespace {
class Caller : public Behaviour {
public:
    std::vector<std::string> calls;
    // Invoke takes a method's name as text, so the methods are registered here under those names.
    static void Describe(TypeBuilder<Caller>& t) {
        t.Method("A", &Caller::A).Method("B", &Caller::B).Method("C", &Caller::C).Method("D", &Caller::D);
    }
    void A() { calls.push_back("A"); }
    void B() {
        calls.push_back("B");
        StartRoutine(Later());  // a routine started by a delayed call
    }
    void C() {
        calls.push_back("C");
        Invoke("D", 0);  // asked for during the pass: runs next frame
    }
    void D() { calls.push_back("D"); }
    Routine Later() {
        co_await NextFrame{};
        calls.push_back("routine");
    }
};
ENG_COMPONENT(Caller, Behaviour);
}  // namespace

TEST_F(EngineTest, DelayedCallsDueInOneFrameRunInDueOrderWhenOneStartsARoutine) {
    auto* c = GameObject::Create("Caller")->AddComponent<Caller>();
    c->Invoke("C", 0.3f);
    c->Invoke("A", 0.1f);
    c->Invoke("B", 0.2f);
    c->Invoke("A", 0.25f);
    // Asked for as C, A, B, A, but due at 0.1 (A), 0.2 (B), 0.25 (A) and 0.3 (C).
    Frame(0.32f);  // all four are due in this frame
    EXPECT_EQ(c->calls, (std::vector<std::string>{"A", "B", "A", "C"}));
    Frame();
    EXPECT_EQ(c->calls, (std::vector<std::string>{"A", "B", "A", "C", "D", "routine"}));
    EXPECT_FALSE(c->IsInvoking());
}
