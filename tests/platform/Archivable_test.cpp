/*
 * Checks that objects can be written into a BMessage and built again from the class names stored
 * there. Archive() records the chain of archivable classes, most derived first, and each class
 * adds its own fields. instantiate_object() looks those names up among the registered functions,
 * and the function it finds uses validate_instantiation() before it constructs the object. The
 * small shape classes cover a registered class, an unregistered one, multiple inheritance and a
 * namespace.
 */
#include <Archivable.h>

#include <Message.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace {

class Shape : public BArchivable
{
public:
	explicit Shape(int32 sides) : fSides(sides) {}
	// An archive without "sides" gives -1, which no shape here uses.
	explicit Shape(BMessage* from) : BArchivable(from), fSides(from->GetInt32("sides", -1)) {}

	status_t Archive(BMessage* into, bool deep = true) const override
	{
		// The base class writes the class names. The field is added only if that worked, and
		// otherwise the base's error is returned.
		status_t status = BArchivable::Archive(into, deep);
		return status == B_OK ? into->AddInt32("sides", fSides) : status;
	}

	static BArchivable* Instantiate(BMessage* from)
	{
		// NULL unless the archive's class chain contains "Shape"; a Square's archive passes as
		// well.
		return validate_instantiation(from, "Shape") ? new Shape(from) : NULL;
	}

	// Virtual, so a test can tell which class was really built from an archive.
	virtual const char* Kind() const { return "shape"; }

	int32 fSides;
};

class Square : public Shape
{
public:
	Square() : Shape(4) {}
	explicit Square(BMessage* from) : Shape(from) {}

	static BArchivable* Instantiate(BMessage* from)
	{
		return validate_instantiation(from, "Square") ? new Square(from) : NULL;
	}

	const char* Kind() const override { return "square"; }
};

// Archivable, but its class is never registered.
class Pentagon : public Shape
{
public:
	Pentagon() : Shape(5) {}
};

// Polymorphic but not a BArchivable, so it must not show up among the stored names.
class Tagged
{
public:
	virtual ~Tagged() = default;
};

// Only archivable bases appear in the class chain.
class TaggedSquare : public Tagged, public Square
{
};

// Registers these classes by name before the tests run. TaggedSquare is left unregistered as well
// as Pentagon, as it is archived but not restored.
B_REGISTER_ARCHIVABLE(Shape);
B_REGISTER_ARCHIVABLE(Square);

std::vector<std::string> ClassNames(const BMessage& archive)
{
	std::vector<std::string> names;
	const char* name;
	// "class" holds several strings under one name; the first index past the end makes FindString
	// fail and ends the loop.
	for (int32 i = 0; archive.FindString("class", i, &name) == B_OK; i++)
		names.push_back(name);
	return names;
}

typedef std::vector<std::string> Names;

} // namespace

namespace geometry {

// Lives in a named namespace, so its stored name is qualified. Its Instantiate() ignores the
// archive, and no test here restores one.
class Circle : public Shape
{
public:
	Circle() : Shape(0) {}
	static BArchivable* Instantiate(BMessage*) { return new Circle; }
};

} // namespace geometry

B_REGISTER_ARCHIVABLE(geometry::Circle);

namespace {

TEST(Archivable, ArchiveNamesTheClassChainMostDerivedFirst)
{
	const struct
	{
		const char* name;
		std::unique_ptr<BArchivable> object;
		// Shape and Square sit in an unnamed namespace that the expected names leave out, while
		// "geometry::" is kept.
		Names expected;
	} cases[] = {
	    {"base", std::make_unique<Shape>(3), {"Shape"}},
	    {"derived", std::make_unique<Square>(), {"Square", "Shape"}},
	    {"multiple inheritance",
	     std::make_unique<TaggedSquare>(),
	     {"TaggedSquare", "Square", "Shape"}},
	    {"namespaced", std::make_unique<geometry::Circle>(), {"geometry::Circle", "Shape"}},
	    {"plain", std::make_unique<BArchivable>(), {"BArchivable"}},
	};
	for (const auto& test : cases) {
		BMessage archive;
		EXPECT_EQ(test.object->Archive(&archive), B_OK) << test.name;
		EXPECT_EQ(ClassNames(archive), test.expected) << test.name;
	}
	EXPECT_EQ(BArchivable().Archive(NULL), B_BAD_VALUE);
}

TEST(Archivable, InstantiateObjectBuildsTheRegisteredClass)
{
	BMessage archive;
	ASSERT_EQ(Square().Archive(&archive), B_OK);
	// The caller owns the new object, hence the unique_ptr.
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	auto* square = dynamic_cast<Square*>(object.get());
	ASSERT_NE(square, nullptr);
	EXPECT_EQ(square->fSides, 4);
	EXPECT_EQ(find_instantiation_func("Square"), &Square::Instantiate);
	EXPECT_EQ(find_instantiation_func(&archive), &Square::Instantiate);
}

TEST(Archivable, UnregisteredClassFallsBackToARegisteredBase)
{
	BMessage archive;
	// The chain is "Pentagon", "Shape". The first name has no function, so Shape's is used: the
	// five sides survive, but Kind() is the base's "shape".
	ASSERT_EQ(Pentagon().Archive(&archive), B_OK);
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	auto* shape = dynamic_cast<Shape*>(object.get());
	ASSERT_NE(shape, nullptr);
	EXPECT_STREQ(shape->Kind(), "shape");
	EXPECT_EQ(shape->fSides, 5);
}

TEST(Archivable, UnknownOrMissingClassGivesNull)
{
	BMessage unknown;
	unknown.AddString("class", "NoSuchClass");
	// Cleared first, so the value checked below comes from this call.
	errno = 0;
	EXPECT_EQ(instantiate_object(&unknown), nullptr);
	EXPECT_EQ(errno, B_NAME_NOT_FOUND);
	EXPECT_EQ(find_instantiation_func("NoSuchClass"), nullptr);

	BMessage classless;
	EXPECT_EQ(instantiate_object(&classless), nullptr);
	// errno still held B_NAME_NOT_FOUND from the lookup above, so this shows that a missing name
	// is reported as a different error.
	EXPECT_EQ(errno, B_BAD_VALUE);
	EXPECT_EQ(instantiate_object(NULL), nullptr);
}

TEST(Archivable, ValidateInstantiationChecksTheClassNames)
{
	BMessage archive;
	ASSERT_EQ(Square().Archive(&archive), B_OK);
	EXPECT_TRUE(validate_instantiation(&archive, "Square"));
	EXPECT_TRUE(validate_instantiation(&archive, "Shape"));
	errno = 0;
	// "Circle" is not in a Square's chain, which is a mismatch and not a missing name.
	EXPECT_FALSE(validate_instantiation(&archive, "Circle"));
	EXPECT_EQ(errno, B_MISMATCHED_VALUES);
	EXPECT_FALSE(validate_instantiation(NULL, "Square"));
}

TEST(Archivable, RegistrationRejectsIncompleteEntries)
{
	EXPECT_EQ(register_instantiation_func(NULL, &Shape::Instantiate), B_BAD_VALUE);
	EXPECT_EQ(register_instantiation_func("", &Shape::Instantiate), B_BAD_VALUE);
	EXPECT_EQ(register_instantiation_func("Nothing", NULL), B_BAD_VALUE);
	// A refused registration must leave no entry behind.
	EXPECT_EQ(find_instantiation_func("Nothing"), nullptr);
}

} // namespace
