// The emitter's simulation: particles born at the birth rate, flying along the emitter's +z
// axis at their speed until their lifetime ends, the same for a time whatever was evaluated
// before; particles a test set stand for the simulation and are kept.
#include <gtest/gtest.h>

#include <vector>

#include "c4d.h"
#include "host_testing.h"

namespace particle_emission_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The emitter's settings by id, as documents give them.
constexpr Int32 kBirthRate = 1001, kLifetime = 1006, kSpeed = 1008, kSizeX = 1014, kSizeY = 1015;

struct Particles {
  std::vector<UInt32> flags;
  std::vector<Vector> positions;
};

class ParticleEmission : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = BaseDocument::Alloc();
    emitter = static_cast<ParticleObject*>(BaseObject::Alloc(Oparticle));
    doc->InsertObject(emitter, nullptr, nullptr);
    BaseContainer* bc = emitter->GetDataInstance();
    bc->SetFloat(kBirthRate, 10.0);
    bc->SetFloat(kSpeed, 100.0);
    bc->SetFloat(kSizeX, 0.0);
    bc->SetFloat(kSizeY, 0.0);
  }
  void TearDown() override {
    BaseDocument::Free(doc);
    HostTestResetRegistry();
    HostTestResetDocuments();
  }

  Particles At(double seconds) {
    doc->SetTime(BaseTime(seconds));
    doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
    Particles particles;
    const auto* tag = static_cast<const VariableTag*>(emitter->GetTag(Tparticle));
    const Int32 count = tag ? tag->GetDataCount() : 0;
    const auto* flags = tag ? static_cast<const UInt32*>(tag->GetLowlevelDataAddressR()) : nullptr;
    Float64* records = emitter->GetParticleMatrices(doc);
    for (Int32 i = 0; i < count; ++i) {
      particles.flags.push_back(flags[i]);
      particles.positions.emplace_back(records[i * 13], records[i * 13 + 1], records[i * 13 + 2]);
    }
    DeleteMem(records);
    return particles;
  }

  BaseDocument* doc = nullptr;
  ParticleObject* emitter = nullptr;
};

}  // namespace

TEST_F(ParticleEmission, ParticlesAreBornAtTheRateAndFlyAlongZAtTheirSpeed) {
  EXPECT_TRUE(At(0.0).flags.empty()) << "none is born at the start";
  const Particles second = At(1.0);
  ASSERT_EQ(second.flags.size(), 10u);
  for (std::size_t k = 0; k < 10; ++k) {
    EXPECT_EQ(second.flags[k], static_cast<UInt32>(PARTICLEFLAGS_ALIVE | PARTICLEFLAGS_VISIBLE));
    // Born at k / 10 s, so 1 - k / 10 s old.
    EXPECT_NEAR(second.positions[k].z, 100.0 * (1.0 - 0.1 * static_cast<double>(k)), 1e-6) << k;
    EXPECT_NEAR(second.positions[k].x, 0.0, 1e-9);
  }
  At(3.0);
  const Particles again = At(1.0);
  EXPECT_EQ(again.flags, second.flags) << "a time gives its particles whatever came before";
  EXPECT_EQ(again.positions, second.positions);

  // Past the lifetime a particle stays listed, neither alive nor visible.
  emitter->GetDataInstance()->SetTime(kLifetime, BaseTime(0.45));
  const Particles aged = At(1.0);
  ASSERT_EQ(aged.flags.size(), 10u);
  for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(aged.flags[k] != 0, k >= 6) << k;
}

TEST_F(ParticleEmission, ParticlesATestSetAreKept) {
  emitter->SetParticles({PARTICLEFLAGS_ALIVE}, {Matrix(Vector(7, 8, 9), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1))});
  const Particles kept = At(2.0);
  ASSERT_EQ(kept.flags.size(), 1u);
  EXPECT_EQ(kept.positions[0], Vector(7, 8, 9));
}

}  // namespace particle_emission_test
