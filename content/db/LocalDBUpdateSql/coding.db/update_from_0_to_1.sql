ALTER TABLE asset_checksum ADD COLUMN additional_info TEXT;
CREATE INDEX asset_checksum_type_info ON asset_checksum (asset_type, additional_info);
