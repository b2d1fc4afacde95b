import assert from "node:assert/strict";
import { test } from "node:test";
import { readMlsHeader } from "../src/mls-framing.ts";
import { groupIdOf, mls } from "./messaging-helpers.ts";

const chatId = "0f8fad5b-d9cb-469f-a165-70867728950e";
const bytes = (text: string) => Buffer.from(text, "base64url");

test("the clear header of each wire format", () => {
  const group = groupIdOf(chatId);
  const cases = [
    { message: mls.privateMessage(chatId, 7), header: { wireFormat: "private_message", groupId: group, epoch: 7, contentType: "application" } },
    { message: mls.commit(chatId, 2 ** 40), header: { wireFormat: "private_message", groupId: group, epoch: 2 ** 40, contentType: "commit" } },
    {
      message: mls.externalCommit(chatId, 3),
      header: { wireFormat: "public_message", groupId: group, epoch: 3, sender: "new_member_commit", contentType: "commit" },
    },
    {
      message: mls.publicMessage(chatId, 4, "member", "proposal"),
      header: { wireFormat: "public_message", groupId: group, epoch: 4, sender: "member", contentType: "proposal" },
    },
    { message: mls.groupInfo(chatId, 9), header: { wireFormat: "group_info", groupId: group, epoch: 9 } },
    { message: mls.welcome(), header: { wireFormat: "welcome" } },
  ];
  for (const { message, header } of cases) assert.deepEqual(readMlsHeader(bytes(message)), header);
});

test("bytes that are not an MLSMessage header read as nothing", () => {
  const good = bytes(mls.privateMessage(chatId, 1));
  const nonMinimal = Buffer.from(good);
  // the group id's one-byte length 16 written as the two-byte 0x40 0x10
  const stretched = Buffer.concat([nonMinimal.subarray(0, 4), Buffer.from([0x40, 0x10]), nonMinimal.subarray(5)]);
  const epochTooLarge = Buffer.from(good);
  epochTooLarge.writeBigUInt64BE(2n ** 60n, 4 + 1 + 16);
  const cases = {
    empty: Buffer.alloc(0),
    "another protocol version": Buffer.concat([Buffer.from([0, 2]), good.subarray(2)]),
    "an unknown wire format": Buffer.concat([good.subarray(0, 2), Buffer.from([0, 9]), good.subarray(4)]),
    "cut inside the group id": good.subarray(0, 10),
    "cut before the content type": good.subarray(0, 4 + 1 + 16 + 8),
    "a non-minimal length": stretched,
    "an epoch beyond 2^53": epochTooLarge,
    "an unknown content type": Buffer.concat([good.subarray(0, 29), Buffer.from([7]), good.subarray(30)]),
  };
  for (const [name, input] of Object.entries(cases)) assert.equal(readMlsHeader(input), undefined, name);
});
