// Hashes the dotted entry and parameter name at the point of use.
Int32 SlackId() { return ParamIdHash("volume_tfd.bounds_slack"); }
