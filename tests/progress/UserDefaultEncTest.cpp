// The encoded store: what lands in the plain store, what reads back, and broken values.
#include "ProgressTestSupport.h"

using progress_test::ProgressTest;

namespace {

// Checks the encoded store from both sides: values written through its typed setters are read back
// as raw Base64 text, and raw text planted in the plain store is read through its typed getters.
// Absent keys quietly give the default, while damaged ones give the default and leave one log line
// until the key is written again. The cases also fix how lenient decoding is about padding,
// leftover bits and text written by another type's setter.
UserDefaultEnc* enc() { return UserDefaultEnc::getInstance(); }
// Writes past the encoder, which lets a test plant text that the setters would never produce.
void putPlain(const std::string& key, const std::string& text) {
    eng::UserDefault::getInstance().setStringForKey(key, text);
}

}  // namespace

class UserDefaultEncTest : public ProgressTest {};

TEST(Base64, EncodesAndDecodesTheStandardWay) {
    EXPECT_EQ(UserDefaultEnc::base64_encode(""), "");
    EXPECT_EQ(UserDefaultEnc::base64_encode("1"), "MQ==");
    EXPECT_EQ(UserDefaultEnc::base64_encode("10"), "MTA=");
    EXPECT_EQ(UserDefaultEnc::base64_encode("100"), "MTAw");
    // The length is passed because the literal contains a zero byte, where the plain constructor
    // would stop. The 24 bits split into 63, 63, 56 and 0, giving "//4A".
    EXPECT_EQ(UserDefaultEnc::base64_encode(std::string("\xff\xfe\x00", 3)), "//4A");
    EXPECT_EQ(UserDefaultEnc::base64_decode("MQ=="), "1");
    EXPECT_EQ(UserDefaultEnc::base64_decode("//4A"), std::string("\xff\xfe\x00", 3));
    // Stops at the first byte outside the alphabet; leftover bits are dropped.
    EXPECT_EQ(UserDefaultEnc::base64_decode("MTAw=QUJD"), "100");
    // The decoder treats "!" just like the pad. Had it skipped the character instead, "QUJD" would
    // have added "ABC" to the result.
    EXPECT_EQ(UserDefaultEnc::base64_decode("MTAw!QUJD"), "100");
    // One character carries six bits, too few for a byte.
    EXPECT_EQ(UserDefaultEnc::base64_decode("M"), "");
    EXPECT_EQ(UserDefaultEnc::base64_decode("*MTAw"), "");
}

TEST_F(UserDefaultEncTest, PlainReadsGiveTheBase64Text) {
    struct Case {
        const char* key;
        std::function<void()> write;
        const char* plainText;
    };
    // The expected texts are written out instead of computed with base64_encode, so an encoder
    // fault cannot hide itself. Floats are stored with six decimals.
    const Case cases[] = {
        {"i", [] { enc()->setIntegerForKey("i", -12); }, "LTEy"},          // "-12"
        {"b1", [] { enc()->setBoolForKey("b1", true); }, "MQ=="},          // "1"
        {"b0", [] { enc()->setBoolForKey("b0", false); }, "MA=="},         // "0"
        {"f", [] { enc()->setFloatForKey("f", 0.3f); }, "MC4zMDAwMDA="},   // "0.300000"
        {"s", [] { enc()->setStringForKey("s", "1.00v"); }, "MS4wMHY="},
        {"e", [] { enc()->setStringForKey("e", ""); }, ""},
    };
    for (const Case& c : cases) {
        c.write();
        EXPECT_EQ(plainString(c.key), c.plainText) << c.key;
    }
    EXPECT_EQ(enc()->getIntegerForKey("i"), -12);
    EXPECT_TRUE(enc()->getBoolForKey("b1"));
    EXPECT_FALSE(enc()->getBoolForKey("b0"));
    EXPECT_FLOAT_EQ(enc()->getFloatForKey("f"), 0.3f);
    EXPECT_EQ(enc()->getStringForKey("s"), "1.00v");
}

TEST_F(UserDefaultEncTest, AbsentKeysReadAsZeroFalseEmpty) {
    EXPECT_EQ(enc()->getIntegerForKey("none"), 0);
    EXPECT_EQ(enc()->getFloatForKey("none"), 0.0f);
    EXPECT_FALSE(enc()->getBoolForKey("none"));
    EXPECT_EQ(enc()->getStringForKey("none"), "");
    EXPECT_EQ(enc()->getIntegerForKey("none", 5), 5);
    // An absent key is normal and must not be reported as broken.
    EXPECT_TRUE(logLines.empty());
}

TEST_F(UserDefaultEncTest, CrossTypeReadsFollowTheTextForm) {
    enc()->setIntegerForKey("k", 1000);
    EXPECT_FLOAT_EQ(enc()->getFloatForKey("k"), 1000.0f);
    // An integer key once written as a boolean reads 1 or 0.
    enc()->setBoolForKey("k", true);
    EXPECT_EQ(enc()->getIntegerForKey("k"), 1);
    // A float under an integer key reads as its integer part.
    enc()->setFloatForKey("k", 12.75f);
    // The stored text is "12.750000". A fraction is accepted and cut off, unlike trailing letters,
    // which make the value broken.
    EXPECT_EQ(enc()->getIntegerForKey("k"), 12);
    // Any number other than exactly "0" is true.
    enc()->setIntegerForKey("k", 5);
    EXPECT_TRUE(enc()->getBoolForKey("k"));
    // to_bool looks only at the text, so the word "false" counts as true. getBoolForKey is
    // stricter and treats that word, when stored, as a broken value.
    EXPECT_TRUE(UserDefaultEnc::to_bool("false"));
    EXPECT_FALSE(UserDefaultEnc::to_bool("0"));
}

TEST_F(UserDefaultEncTest, EverythingFromTheFirstPadOnIsIgnored) {
    putPlain("n", UserDefaultEnc::base64_encode("123") + "=garbage!!");
    EXPECT_EQ(enc()->getIntegerForKey("n"), 123);
    // "77" fills only two of three bytes, so its encoding already ends in a pad and "xyz=" lands
    // behind it. "123" needs no pad, which is why the case above adds one.
    putPlain("n", UserDefaultEnc::base64_encode("77") + "xyz=");  // "Nzc=xyz="
    EXPECT_EQ(enc()->getIntegerForKey("n"), 77);
    EXPECT_TRUE(logLines.empty());
}

// A lone last character carries six bits, not a byte: they are dropped and the bytes before
// it are the value.
TEST_F(UserDefaultEncTest, LeftoverBitsAtTheEndAreDropped) {
    struct Case {
        const char* stored;
        int value;
    };
    // In "NDJ" the 18 bits make the two bytes of "42" with two bits left over; in the other cases
    // a single extra "N" leaves six.
    const Case cases[] = {{"MTIzN", 123}, {"MTIzNDU2N", 123456}, {"MTIzN=", 123}, {"NDJ", 42}};
    for (const Case& c : cases) {
        putPlain("n", c.stored);
        // The default 7 is none of the expected values, so falling back to it would be noticed.
        EXPECT_EQ(enc()->getIntegerForKey("n", 7), c.value) << c.stored;
        EXPECT_EQ(enc()->getStringForKey("n"), std::to_string(c.value)) << c.stored;
    }
    EXPECT_TRUE(logLines.empty());
}

TEST_F(UserDefaultEncTest, StringStartingOutsideTheAlphabetReadsEmpty) {
    putPlain("s", "*TWFu");
    EXPECT_EQ(enc()->getStringForKey("s"), "");
    // Nothing could be decoded from text that is there, so it is reported, unlike an absent key.
    EXPECT_EQ(countLogLines("\"s\""), 1u);
}

// Every broken stored value reads as the caller's default, logs once, and changes nothing.
TEST_F(UserDefaultEncTest, BrokenValuesReadAsTheDefaultAndLogOnce) {
    enum Kind { Int, Float, Bool };
    struct Case {
        Kind kind;
        std::string stored;
        const char* why;
    };
    auto b64 = [](const char* text) { return UserDefaultEnc::base64_encode(text); };
    // Broken here covers more than bad Base64: text that decodes but is not a finite decimal
    // number in range counts too. "100" consists of valid Base64 characters yet decodes to the
    // bytes D7 4D.
    const Case cases[] = {
        {Int, "!!!!", "not Base64 at all"},
        {Int, "MTIz!", "a bad byte after the body"},
        {Int, "100", "plain digits written by other code"},
        {Int, b64("abc"), "text, not a number"},
        {Int, b64("12abc"), "a number with trailing text"},
        {Int, b64("99999999999"), "outside the int range"},
        {Int, b64(" "), "blank text"},
        {Float, "%%%", "not Base64 at all"},
        {Float, b64("nan"), "not a finite number"},
        {Float, b64("inf"), "not a finite number"},
        {Float, b64("1e999"), "overflows"},
        {Float, b64("0x10"), "hex is not a stored decimal"},
        {Float, b64("0.5kg"), "trailing text"},
        {Bool, "?", "not Base64 at all"},
        {Bool, b64("false"), "text, not 0 or 1"},
        {Bool, b64("\x01\x02"), "bytes of no meaning"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Reports are counted per key, so each case needs a fresh one.
        std::string key = "bad" + std::to_string(i++);
        enc()->setIntegerForKey("neighbour", 42);
        putPlain(key, c.stored);
        clearLog();
        for (int read = 0; read < 3; ++read) {
            switch (c.kind) {
                // The defaults 7, 2.5 and true differ from the 0 and false of an absent key, which
                // shows that the caller's value is really used.
                case Int: EXPECT_EQ(enc()->getIntegerForKey(key, 7), 7); break;
                case Float: EXPECT_EQ(enc()->getFloatForKey(key, 2.5f), 2.5f); break;
                case Bool: EXPECT_TRUE(enc()->getBoolForKey(key, true)); break;
            }
        }
        // Three reads must leave one line. The quotes in the search keep "bad1" from also matching
        // "bad10".
        EXPECT_EQ(countLogLines("\"" + key + "\""), 1u);
        EXPECT_EQ(plainString(key), c.stored);  // not rewritten
        EXPECT_EQ(enc()->getIntegerForKey("neighbour"), 42);
    }
}

TEST_F(UserDefaultEncTest, WritingABrokenKeyHealsItAndReArmsItsReport) {
    putPlain("k", "!!");
    EXPECT_EQ(enc()->getIntegerForKey("k"), 0);
    enc()->setIntegerForKey("k", 9);
    EXPECT_EQ(enc()->getIntegerForKey("k"), 9);
    putPlain("k", "!!");
    EXPECT_EQ(enc()->getIntegerForKey("k"), 0);
    // One line per planting: the successful write in between re-armed the report, otherwise the
    // second damage would have gone unlogged.
    EXPECT_EQ(countLogLines("\"k\""), 2u);
}

TEST_F(UserDefaultEncTest, ExtremeValuesRoundTrip) {
    // Written as a subtraction because 2147483648 does not fit in an int, so its negation would
    // not be an int constant.
    enc()->setIntegerForKey("min", -2147483647 - 1);
    enc()->setIntegerForKey("max", 2147483647);
    EXPECT_EQ(enc()->getIntegerForKey("min"), -2147483647 - 1);
    EXPECT_EQ(enc()->getIntegerForKey("max"), 2147483647);
    enc()->setFloatForKey("big", 3.0e38f);
    EXPECT_FLOAT_EQ(enc()->getFloatForKey("big"), 3.0e38f);
    // Bytes that are not text must survive as well; the explicit length keeps what follows the
    // zero byte.
    enc()->setStringForKey("bytes", std::string("a\0b\xff", 4));
    EXPECT_EQ(enc()->getStringForKey("bytes"), std::string("a\0b\xff", 4));
}
