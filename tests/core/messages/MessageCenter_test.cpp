/*
 * Checks how MessageCenter carries a bag from a sender to the listeners registered under a message
 * name. A send calls the chain as it stood when the send began, in registration order, and then
 * pushes the bag into ArgsPool without emptying it. If a listener throws, the send ends there and
 * the bag stays out of the pool. Listeners are removed by equality, so the tests depend on
 * callbacks that carry an identity. The last test pins the message texts, one of which differs
 * from its constant's name.
 */
#include "core/messages/MessageCenter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/messages/ArgsPool.h"
#include "core/messages/MessageType.h"
#include "support/FreshProcess.h"

namespace slidekit::core {
namespace {

using Bag = std::shared_ptr<IArgs>;
using Listener = MessageCenter::Listener;

// Records every call as "name:value-of-int-n".
struct Recorder {
    // The parameters hide the members of the same name, so std::move(name) moves from the
    // parameter. The vector is only pointed to, so it must outlive the recorder.
    Recorder(std::string name, std::vector<std::string>* calls) : name(std::move(name)), calls(calls) {}
    std::string name;
    std::vector<std::string>* calls;
    std::vector<Bag> bags;

    // A null bag is recorded as -1, so its delivery can be told apart from no call at all. Keeping
    // the bag lets a test check that two listeners got the same object.
    void On(Bag args) {
        calls->push_back(name + ":" + std::to_string(args ? args->GetInt("n") : -1));
        bags.push_back(args);
    }
    // Binding the object and the method gives the listener its identity, so two separate calls on
    // one recorder produce equal listeners. The listener refers to this object, so the recorder
    // must stay in place while it is registered.
    Listener Listen() { return Listener::Bind(this, &Recorder::On); }
};

class MessageCenterTest : public testing::FreshProcessTest {
protected:
    // The bag comes from the pool and may still hold entries from an earlier send. SetInt
    // overwrites "n", so the recorded number is still the one asked for.
    Bag BagWith(int n) {
        auto args = ArgsPool::Pop();
        args->SetInt("n", n);
        return args;
    }
    std::vector<std::string> calls;
};

TEST_F(MessageCenterTest, ListenersRunInRegistrationOrderWithTheSameBag) {
    Recorder a{"a", &calls}, b{"b", &calls};
    MessageCenter::AddListener("Go", a.Listen());
    MessageCenter::AddListener("Go", b.Listen());
    MessageCenter::AddListener("Other", b.Listen());
    MessageCenter::AddListener("Go", Listener());  // none is not added
    auto bag = BagWith(1);
    MessageCenter::SendMessage("Go", bag);
    MessageCenter::SendMessage("go", BagWith(2));  // names are case-sensitive
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1"}));
    ASSERT_EQ(a.bags.size(), 1u);
    // Both listeners must see the very bag that was sent, not a copy with equal contents.
    EXPECT_EQ(a.bags[0], bag);
    EXPECT_EQ(b.bags[0], bag);
}

TEST_F(MessageCenterTest, RemoveTakesTheLastOccurrenceOfAnEqualListener) {
    Recorder a{"a", &calls}, b{"b", &calls}, twin{"twin", &calls};
    auto& center = MessageCenter::Center();
    MessageCenter::AddListener("Go", a.Listen());
    MessageCenter::AddListener("Go", b.Listen());
    MessageCenter::AddListener("Go", a.Listen());
    MessageCenter::RemoveListener("Go", twin.Listen());  // same method, other object: not equal
    // The chain is a, b, a here. Taking out the last a leaves a, b, whereas taking out the first
    // would leave b, a and reverse the recorded calls.
    MessageCenter::RemoveListener("Go", a.Listen());
    MessageCenter::SendMessage("Go", BagWith(1));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1"}));

    MessageCenter::RemoveListener("Go", a.Listen());
    MessageCenter::RemoveListener("Go", b.Listen());
    // The second removal of b, and the one for an unregistered name, are no-ops. Neither throws,
    // and the unknown name does not gain an entry.
    MessageCenter::RemoveListener("Go", b.Listen());
    MessageCenter::RemoveListener("Never", b.Listen());
    calls.clear();
    MessageCenter::SendMessage("Go", BagWith(2));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(center.HasEntry("Go")) << "an emptied chain stays registered";
    EXPECT_EQ(center.ListenerCount("Go"), 0u);
    EXPECT_FALSE(center.HasEntry("Never"));
}

TEST_F(MessageCenterTest, ChangesDuringASendTakeEffectFromTheNextSend) {
    Recorder late{"late", &calls}, after{"after", &calls};
    // Declared before it is assigned so that the lambda can capture it by reference and pass it to
    // RemoveListener once it runs.
    Listener self;
    // A lambda has no identity of its own, so an explicit key is supplied. Without one,
    // RemoveListener could not match self against the registered copy.
    self = Listener::WithKey(
        [&](Bag args) {
            calls.push_back("self:" + std::to_string(args->GetInt("n")));
            MessageCenter::RemoveListener("Go", self);
            MessageCenter::AddListener("Go", late.Listen());
        },
        CallbackKey::Opaque(this, 1));
    MessageCenter::AddListener("Go", self);
    MessageCenter::AddListener("Go", after.Listen());

    // The chain is self, after when the send starts. Self removes itself and adds late while
    // running, yet after is still called and late is not. The chain is then after, late, which the
    // second send shows.
    MessageCenter::SendMessage("Go", BagWith(1));
    EXPECT_EQ(calls, (std::vector<std::string>{"self:1", "after:1"}));
    calls.clear();
    MessageCenter::SendMessage("Go", BagWith(2));
    EXPECT_EQ(calls, (std::vector<std::string>{"after:2", "late:2"}));
}

TEST_F(MessageCenterTest, SentBagGoesBackToThePoolWithItsEntries) {
    Recorder a{"a", &calls};
    MessageCenter::AddListener("Go", a.Listen());
    auto bag = BagWith(7);
    // The count is raised to show that a send pools the bag whatever its count is, and leaves it
    // at 1.
    bag->Retain();
    MessageCenter::SendMessage("Go", bag);
    EXPECT_TRUE(ArgsPool::Contains(bag.get()));
    EXPECT_EQ(bag->RefCount(), 1) << "the count is left alone";
    EXPECT_FALSE(bag->IsDestroy());

    auto reused = ArgsPool::Pop();
    EXPECT_EQ(reused, bag);
    EXPECT_EQ(reused->GetInt("n"), 7) << "the next user sees the old entries";

    // Unknown name: nobody is called, the bag is still pooled; pooled once only.
    auto quiet = BagWith(8);
    MessageCenter::SendMessage("Nobody", quiet);
    // The bag is already pooled by the first send, so the second adds nothing and the count stays
    // 1.
    MessageCenter::SendMessage("Nobody", quiet);
    EXPECT_EQ(ArgsPool::Count(), 1u);

    // The pool already holds quiet, so a cap of 1 makes it full. The next bag is still delivered,
    // as "a:9" shows, but is not taken into the pool.
    ArgsPool::MaxCount = 1;
    auto refused = std::make_shared<Args>();
    refused->SetInt("n", 9);
    MessageCenter::SendMessage("Go", refused);
    EXPECT_FALSE(ArgsPool::Contains(refused.get()));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:7", "a:9"}));
}

TEST_F(MessageCenterTest, TheSentBagIsPooledEvenWhenAListenerReplacesTheCallersVariable) {
    Bag current = BagWith(1);
    const Bag sent = current;
    // The listener overwrites the same variable that was passed to SendMessage. The send has to
    // keep hold of the bag it started with, because rereading the variable afterwards would pool
    // the new bag while it is in use. The sent bag is not pooled until the chain has run, so the
    // pop inside BagWith cannot return it.
    MessageCenter::AddListener("Go", Listener::Unique([&](Bag) { current = BagWith(2); }));
    MessageCenter::SendMessage("Go", current);
    EXPECT_TRUE(ArgsPool::Contains(sent.get()));
    EXPECT_FALSE(ArgsPool::Contains(current.get())) << "the listener's new bag is still in use";
}

TEST_F(MessageCenterTest, NoneBagIsDeliveredAsNone) {
    Recorder a{"a", &calls};
    MessageCenter::AddListener("Go", a.Listen());
    // A null bag still reaches the listener, but nothing is added to the pool afterwards.
    MessageCenter::SendMessage("Go", nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:-1"}));
    EXPECT_EQ(ArgsPool::Count(), 0u);
}

TEST_F(MessageCenterTest, ListenerErrorStopsTheChainReachesTheSenderAndKeepsTheBagOut) {
    Recorder after{"after", &calls};
    // Pooling comes after the chain, so an exception skips both the later listeners and the push.
    // The sender gets the exception and still holds a bag that nobody else can pop.
    MessageCenter::AddListener("Go", Listener::Unique([](Bag) { throw std::runtime_error("listener failed"); }));
    MessageCenter::AddListener("Go", after.Listen());
    auto bag = BagWith(1);
    EXPECT_THROW(MessageCenter::SendMessage("Go", bag), std::runtime_error);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(ArgsPool::Contains(bag.get()));
}

TEST_F(MessageCenterTest, UpGradeCarCompleteIsSentUnderItsMisspeltText) {
    Recorder a{"a", &calls};
    MessageCenter::AddListener(MessageType::UpGradeCarComplete, a.Listen());
    // Written as a literal, the constant's own name is a different message and reaches nobody.
    // Senders and listeners have to agree on the text behind the constant.
    MessageCenter::SendMessage("UpGradeCarComplete", BagWith(1));
    EXPECT_TRUE(calls.empty());
    MessageCenter::SendMessage("UpGradeCarComplate", BagWith(2));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:2"}));
}

TEST(MessageType, EveryTextIsItsNameExceptTheMisspeltOne) {
    // ALL pairs each constant's name with its text, so a text that drifts from its name fails here
    // unless it is the one known exception.
    for (const auto& [name, text] : MessageType::ALL) {
        if (name == "UpGradeCarComplete") {
            EXPECT_EQ(text, "UpGradeCarComplate");
        } else {
            EXPECT_EQ(text, name);
        }
    }
    // Pins both ends of the table, so an entry added before the first or after the last shows up.
    EXPECT_EQ(MessageType::ALL.front().second, "OpenView");
    EXPECT_EQ(MessageType::ALL.back().second, "ReceiveReward");
}

}  // namespace
}  // namespace slidekit::core
