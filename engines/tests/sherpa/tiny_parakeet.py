#!/usr/bin/python3
"""Writes a tiny scripted NeMo TDT transducer in the layout of the Parakeet
export (encoder, decoder, joiner, tokens.txt) into the folder given.

Whatever audio it hears, the encoder gives four frames: one per word of
"hello tiny world", then a blank one. The joiner turns each frame into its
token and a duration of one frame; the decoder passes its state through.
The files are a few kilobytes and take well under a second to write.
"""

import sys
from pathlib import Path

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

WORDS = ["\u2581hello", "\u2581tiny", "\u2581world"]
BLANK = len(WORDS)            # the blank token is the last one
VOCAB = len(WORDS) + 1        # tokens, blank included
DURATIONS = 5                 # TDT durations 0 … 4 frames
FEATURES = 128                # mel bands, as the real model; not in the metadata,
                              # so the recogniser's own setting must match
HIDDEN = 2                    # the prediction network's state size
LAYERS = 1
OPSET = 13


def save(graph, path, metadata=None):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)],
                              producer_name="orvane-tests")
    model.ir_version = 8
    for key, value in (metadata or {}).items():
        entry = model.metadata_props.add()
        entry.key = key
        entry.value = str(value)
    onnx.checker.check_model(model)
    onnx.save(model, str(path))


def constant(name, array):
    return helper.make_node("Constant", [], [name], value=numpy_helper.from_array(array, name + "_value"))


def encoder(path):
    frames = np.zeros((1, VOCAB, len(WORDS) + 1), dtype=np.float32)
    for t in range(len(WORDS)):
        frames[0, t, t] = 1.0
    frames[0, BLANK, len(WORDS)] = 1.0
    graph = helper.make_graph(
        [constant("outputs", frames), constant("encoded_lengths", np.array([frames.shape[2]], dtype=np.int64))],
        "encoder",
        [helper.make_tensor_value_info("audio_signal", TensorProto.FLOAT, [1, FEATURES, "T"]),
         helper.make_tensor_value_info("length", TensorProto.INT64, [1])],
        [helper.make_tensor_value_info("outputs", TensorProto.FLOAT, [1, VOCAB, frames.shape[2]]),
         helper.make_tensor_value_info("encoded_lengths", TensorProto.INT64, [1])])
    save(graph, path, {
        "vocab_size": VOCAB - 1,
        "subsampling_factor": 8,
        "pred_rnn_layers": LAYERS,
        "pred_hidden": HIDDEN,
        "normalize_type": "per_feature",
        "url": "https://example.invalid/tiny-tdt",
    })


def decoder(path):
    graph = helper.make_graph(
        [constant("shape", np.array([1, HIDDEN, 1], dtype=np.int64)),
         helper.make_node("Reshape", ["state0", "shape"], ["decoder_output"]),
         helper.make_node("Identity", ["target_length"], ["decoder_output_length"]),
         helper.make_node("Identity", ["state0"], ["state0_next"]),
         helper.make_node("Identity", ["state1"], ["state1_next"])],
        "decoder",
        [helper.make_tensor_value_info("targets", TensorProto.INT32, [1, 1]),
         helper.make_tensor_value_info("target_length", TensorProto.INT32, [1]),
         helper.make_tensor_value_info("state0", TensorProto.FLOAT, [LAYERS, 1, HIDDEN]),
         helper.make_tensor_value_info("state1", TensorProto.FLOAT, [LAYERS, 1, HIDDEN])],
        [helper.make_tensor_value_info("decoder_output", TensorProto.FLOAT, [1, HIDDEN, 1]),
         helper.make_tensor_value_info("decoder_output_length", TensorProto.INT32, [1]),
         helper.make_tensor_value_info("state0_next", TensorProto.FLOAT, [LAYERS, 1, HIDDEN]),
         helper.make_tensor_value_info("state1_next", TensorProto.FLOAT, [LAYERS, 1, HIDDEN])])
    save(graph, path)


def joiner(path):
    durations = np.zeros((1, 1, 1, DURATIONS), dtype=np.float32)
    durations[0, 0, 0, 1] = 1.0  # every frame lasts one frame
    graph = helper.make_graph(
        [constant("shape", np.array([1, 1, 1, VOCAB], dtype=np.int64)),
         constant("durations", durations),
         helper.make_node("Reshape", ["encoder_outputs", "shape"], ["tokens"]),
         helper.make_node("Concat", ["tokens", "durations"], ["outputs"], axis=-1)],
        "joiner",
        [helper.make_tensor_value_info("encoder_outputs", TensorProto.FLOAT, [1, VOCAB, 1]),
         helper.make_tensor_value_info("decoder_outputs", TensorProto.FLOAT, [1, HIDDEN, 1])],
        [helper.make_tensor_value_info("outputs", TensorProto.FLOAT, [1, 1, 1, VOCAB + DURATIONS])])
    save(graph, path)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    encoder(folder / "encoder.int8.onnx")
    decoder(folder / "decoder.int8.onnx")
    joiner(folder / "joiner.int8.onnx")
    with open(folder / "tokens.txt", "w", encoding="utf-8") as tokens:
        for index, word in enumerate(WORDS + ["<blk>"]):
            tokens.write(f"{word} {index}\n")


if __name__ == "__main__":
    main()
