// The scatter object as the started plug-in registers it, in a document whose unit is the
// centimetre, with helpers for surfaces and request 1901.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "c4d.h"
#include "c4d_basedocument.h"
#include "c4d_customdata.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/scatter/OstrelScatter.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/scatter/ScatterPointData.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/ids/PluginIds.h"
#include "support/StartedPluginFixture.h"

namespace scatter_fixture {

// A square of side `side` in the XZ plane, facing +Y.
inline PolygonObject* Plane(Float side) {
  PolygonObject* plane = PolygonObject::Alloc(4, 1);
  const Float h = side * 0.5;
  Vector* p = plane->GetPointW();
  p[0] = Vector(-h, 0, -h);
  p[1] = Vector(-h, 0, h);
  p[2] = Vector(h, 0, h);
  p[3] = Vector(h, 0, -h);
  plane->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
  plane->SetName(String("Plane"));
  return plane;
}

inline std::unique_ptr<ScatterPointData> Request1901(BaseObject* scatter) {
  OstrelRequest request(1901);
  request.Send(scatter);
  return std::unique_ptr<ScatterPointData>(
      static_cast<ScatterPointData*>(request.Data().GetVoid(OSTREL_REQUEST_ANSWER1)));
}

class OstrelScatterTest : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    SetDocumentUnit(DOCUMENT_UNIT_CM);
    scatter = BaseObject::Alloc(kOstrelScatterObjectId);
    ASSERT_NE(scatter, nullptr);
    scatter->SetName(String("Scatter"));
    doc->InsertObject(scatter, nullptr, nullptr);
  }
  // A plane in the document as the scatter object's surface.
  PolygonObject* SetSurface(Float side) {
    PolygonObject* plane = Plane(side);
    doc->InsertObject(plane, nullptr, nullptr);
    Data()->SetLink(SCATTER_SURFACE, plane);
    return plane;
  }
  // The document's unit, where the host keeps it: its general settings.
  void SetDocumentUnit(DOCUMENT_UNIT unit) {
    UnitScaleData value;
    value.SetUnitScale(1.0, unit);
    BaseContainer general = doc->GetDocumentData(DOCUMENTSETTINGS_GENERAL);
    general.SetData(DOCUMENT_DOCUNIT, GeData(CUSTOMDATATYPE_UNITSCALE, value));
    doc->SetDocumentData(DOCUMENTSETTINGS_GENERAL, general);
  }
  BaseContainer* Data() { return scatter->GetDataInstance(); }
  OstrelScatter* Object() { return static_cast<OstrelScatter*>(scatter->GetNodeData()); }

  BaseObject* scatter = nullptr;
};

}  // namespace scatter_fixture
