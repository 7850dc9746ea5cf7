// Takes the id from the ParamIds constant rather than spelling the parameter's name.
Int32 SlackId() { return ParamIds::kVolumeVoxelFieldBoundsSlack; }
