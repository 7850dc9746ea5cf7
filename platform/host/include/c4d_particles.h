// The host's particle system (Thinking Particles): a scene hook (1001428) of every document
// that holds particle groups (named, nested) and particles (an id, a live flag and a
// matrix), and a change value that grows with every change of the system.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <vector>

#include "c4d_gedata.h"
#include "c4d_general.h"
#include "c4d_math.h"
#include "c4d_scenehook.h"

enum : Int32 { ID_THINKINGPARTICLES = 1001428, Otpgeometry = 1001414 };
// The particle geometry object's (Otpgeometry) group: a TP_PGroup of the document's system.
enum : Int32 { PARTICLEGEOMETRY_GROUP = 1001 };

// The host's own particle system: particle groups (1060887) and multi-groups (1062038) are
// point objects, one point per particle, with one vertex-map or vertex-colour tag per
// attribute. The particle library gives each point's particle id.
enum : Int32 { Oparticlegroup = 1060887, Oparticlemultigroup = 1062038, ID_PARTICLE_LIBRARY = 1062042 };

class BaseObject;
struct ParticleLibrary : C4DLibrary {
  // The particle id of every point of a group object (count set), or null for other objects.
  // Valid until the group changes.
  const Int32* (*GetParticleIds)(const BaseObject* group, Int32* count) = nullptr;
};

class TP_PGroup;

// The list a group query fills: element memory from NewMemClear that the caller frees
// (DeleteMem) once done; an empty list's element pointer points at the list itself.
struct TP_PGroupArray {
  TP_PGroup** elements = reinterpret_cast<TP_PGroup**>(this);
  Int64 count = 0;
  Int64 capacity = 0;
};

// A particle group: its name, its subgroups and the ids of its particles, in order.
class TP_PGroup {
public:
  const String& GetName() const { return _name; }
  Int32 GetParticleCount() const { return static_cast<Int32>(_particles.size()); }
  // The id of the index-th particle of the group (-1 past the end).
  Int32 GetParticleId(Int32 index) const;

private:
  friend class TP_MasterSystem;
  String _name;
  TP_PGroup* _parent = nullptr;
  std::vector<Int32> _particles;
};

class TP_MasterSystem : public BaseSceneHook {
public:
  // Query types: every group, or only groups with particles.
  enum : Int32 { kAllGroups = 0, kGroupsWithParticles = 1 };

  // Fills the list with the groups below root (every top group without a root; with
  // subgroups also their subgroups, depth first, parents first) and answers their number.
  Int32 GetParticleGroups(TP_PGroup* root, TP_PGroupArray* list, Int32 type, Bool subgroups) const;
  Bool Alive(Int32 particleId) const;
  Matrix GetMatrix(Int32 particleId) const;
  // Per-particle values (zero, or the unit matrix and scale, for an unknown id).
  Vector Position(Int32 particleId) const { return GetMatrix(particleId).off; }
  Matrix Alignment(Int32 particleId) const { return GetMatrix(particleId); }
  Vector Velocity(Int32 particleId) const;
  Float Size(Int32 particleId) const;
  Float Mass(Int32 particleId) const;
  BaseTime Age(Int32 particleId) const;
  Vector Scale(Int32 particleId) const;
  Vector Color(Int32 particleId) const;
  // The system's named data channels: display name, host data type and a particle's value.
  Int32 GetDataChannelCount() const { return static_cast<Int32>(_channels.size()); }
  String GetDataChannelName(Int32 channel) const;
  Int32 GetDataChannelType(Int32 channel) const;
  GeData GetData(Int32 particleId, Int32 channel) const;
  // Grows with every change of groups or particles.
  UInt32 GetChangeValue() const { return _changeValue; }

  // Building the system (the host's particle operators do this; tests too).
  TP_PGroup* AllocParticleGroup(const String& name, TP_PGroup* parent = nullptr);
  // A new live particle in the group; its id.
  Int32 AllocParticle(TP_PGroup* group, const Matrix& matrix);
  void SetAlive(Int32 particleId, Bool alive);
  void SetMatrix(Int32 particleId, const Matrix& matrix);
  void SetVelocity(Int32 particleId, const Vector& velocity);
  void SetSize(Int32 particleId, Float size);
  void SetMass(Int32 particleId, Float mass);
  void SetAge(Int32 particleId, const BaseTime& age);
  void SetScale(Int32 particleId, const Vector& scale);
  void SetColor(Int32 particleId, const Vector& color);
  // A new data channel; its index.
  Int32 AddDataChannel(const String& name, Int32 dataType);
  void SetData(Int32 particleId, Int32 channel, const GeData& value);

protected:
  TP_MasterSystem(Int32 type) : BaseSceneHook(type) {}
  // A copy of the document (the render's among them) carries the system's groups and particles.
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  friend class ElementFactory;

private:
  struct Particle {
    Bool alive = true;
    Matrix matrix;
    Vector velocity;
    Float size = 1.0;
    Float mass = 1.0;
    BaseTime age;
    Vector scale{1.0, 1.0, 1.0};
    Vector color{1.0, 1.0, 1.0};
    std::vector<GeData> data;  // by data channel
  };
  struct DataChannel {
    String name;
    Int32 type = 0;
  };
  Particle* Find(Int32 particleId);
  const Particle* Find(Int32 particleId) const;
  void AppendGroups(const TP_PGroup* parent, std::vector<TP_PGroup*>& out, Int32 type, Bool subgroups) const;
  std::vector<std::unique_ptr<TP_PGroup>> _groups;
  std::vector<Particle> _particles;
  std::vector<DataChannel> _channels;
  UInt32 _changeValue = 0;
};
#pragma GCC visibility pop
