// SPDX-License-Identifier: MIT
// Edits: each change of the tree made as one record, which a step keeps to take it back and make
// it again, and the place where removed nodes are kept meanwhile.

#include "dom/XmlDomImpl.h"

namespace treskel {
namespace {

// Removes node with everything below it. pugixml frees a subtree recursively, so a deep one is
// taken apart from its deepest last leaf upwards, one leaf at a time.
void RemoveSubtree(pugi::xml_node node, XmlSource& source) {
    pugi::xml_node current = node;
    for (;;) {
        if (pugi::xml_node child = current.last_child()) {
            current = child;
            continue;
        }
        pugi::xml_node parent = current.parent();
        source.Removing(current);
        parent.remove_child(current);
        if (current == node)
            return;
        current = parent;
    }
}

// Only the document node holds these: aside, they stand after the element that holds the rest.
bool BelongsToTheTop(pugi::xml_node_type type) {
    return type == pugi::node_declaration || type == pugi::node_doctype;
}

} // namespace

XmlEditStep::XmlEditStep(std::unique_ptr<EditRecords> records, std::uint64_t load)
    : records_(std::move(records)), load_(load) {}

XmlEditStep::~XmlEditStep() = default;

pugi::xml_node XmlDocument::Impl::LastChildOf(pugi::xml_node parent) const {
    if (aside && parent.type() == pugi::node_document)
        return pugi::xml_node(aside).previous_sibling();
    return parent.last_child();
}

void XmlDocument::Impl::PutAside(pugi::xml_node node) {
    if (!aside) {
        // An element no path can name ("/" is not a name), last under the document node.
        pugi::xml_node holder = tree.append_child(pugi::node_element);
        holder.set_name("/");
        aside = holder.internal_object();
    }
    if (BelongsToTheTop(node.type()))
        tree.append_move(node);
    else
        pugi::xml_node(aside).append_move(node);
}

void XmlDocument::Impl::PutBack(pugi::xml_node node, pugi::xml_node parent,
                                pugi::xml_node previous) {
    if (node.parent() != parent || node.previous_sibling() != previous) {
        if (previous)
            parent.insert_move_after(node, previous);
        else
            parent.prepend_move(node);
    }
    // The node joins its parent's index, which stays cheap for edits of wide nodes.
    const pugi::xml_node next = node.next_sibling();
    if (!next || IsAside(next))
        childIndex.Appended(parent, node);
    else
        childIndex.Inserted(node);
}

void XmlDocument::Impl::Remove(pugi::xml_node node) {
    Perform({.kind = EditRecord::Kind::kRemove,
             .node = node,
             .parent = node.parent(),
             .previous = node.previous_sibling()});
}

void XmlDocument::Impl::SetValue(pugi::xml_node node, const std::string& text) {
    Perform({.kind = EditRecord::Kind::kValue,
             .node = node,
             .before = std::string(node.value()),
             .now = text});
}

void XmlDocument::Impl::SetAttribute(pugi::xml_node element, const std::string& name,
                                     const std::string& value, pugi::xml_attribute after) {
    if (pugi::xml_attribute existing = element.attribute(name.c_str())) {
        Perform({.kind = EditRecord::Kind::kAttribute,
                 .node = element,
                 .name = name,
                 .before = std::string(existing.value()),
                 .now = value});
        return;
    }
    Perform({.kind = EditRecord::Kind::kAttribute,
             .node = element,
             .name = name,
             .after = after ? after.name() : "",
             .now = value});
}

void XmlDocument::Impl::RemoveAttribute(pugi::xml_node element, pugi::xml_attribute attribute) {
    const pugi::xml_attribute previous = attribute.previous_attribute();
    Perform({.kind = EditRecord::Kind::kAttribute,
             .node = element,
             .name = attribute.name(),
             .after = previous ? previous.name() : "",
             .before = std::string(attribute.value()),
             .nameStart = source.NameStart(element, attribute)});
}

void XmlDocument::Impl::Move(pugi::xml_node node, pugi::xml_node parent, pugi::xml_node previous) {
    Perform({.kind = EditRecord::Kind::kMove,
             .node = node,
             .parent = node.parent(),
             .previous = node.previous_sibling(),
             .target = parent,
             .targetPrevious = previous});
}

void XmlDocument::Impl::Rename(pugi::xml_node node, const std::string& from, const std::string& to,
                               bool attribute) {
    Perform({.kind = EditRecord::Kind::kRename,
             .node = node,
             .attribute = attribute,
             .before = from,
             .now = to});
}

void XmlDocument::Impl::Perform(EditRecord edit) {
    // Outside a step nothing can take the edit back: what it removes is freed, and what it
    // swaps out goes with the record.
    Apply(edit, true, recording != nullptr);
    ++changes;
    if (recording)
        recording->edits.push_back(std::move(edit));
}

void XmlDocument::BeginEditStep() {
    impl_->recording = std::make_unique<EditRecords>();
}

std::unique_ptr<XmlEditStep> XmlDocument::EndEditStep() {
    std::unique_ptr<EditRecords> records = std::move(impl_->recording);
    if (!records || records->edits.empty())
        return nullptr;
    return std::unique_ptr<XmlEditStep>(new XmlEditStep(std::move(records), impl_->loads));
}

void XmlDocument::Impl::Apply(const EditRecord& edit, bool forward, bool keep) {
    Impl& impl = *this;
    const int delta = forward ? 1 : -1;
    switch (edit.kind) {
    case EditRecord::Kind::kValue: {
        const std::string& to = *(forward ? edit.now : edit.before);
        impl.source.ValueChanging(edit.node, to, delta);
        pugi::xml_node(edit.node).set_value(to.c_str());
        break;
    }
    case EditRecord::Kind::kAttribute: {
        pugi::xml_node element = edit.node;
        const std::optional<std::string>& to = forward ? edit.now : edit.before;
        pugi::xml_attribute attribute = element.attribute(edit.name.c_str());
        if (edit.before && edit.now)
            impl.source.AttributeValueChanging(element, attribute, *to, delta);
        else
            impl.source.AttributeChanging(element, delta);
        if (to) {
            if (!attribute) {
                const pugi::xml_attribute previous = edit.after.empty()
                                                         ? pugi::xml_attribute()
                                                         : element.attribute(edit.after.c_str());
                attribute = previous ? element.insert_attribute_after(edit.name.c_str(), previous)
                                     : element.prepend_attribute(edit.name.c_str());
                // An original attribute back where it was stands in the source again.
                if (edit.nameStart)
                    impl.source.AttributeBack(element, edit.name, *edit.nameStart);
            }
            attribute.set_value(to->c_str());
        } else if (attribute) {
            if (edit.nameStart)
                impl.source.AttributeGone(element, edit.name);
            element.remove_attribute(attribute);
        }
        break;
    }
    case EditRecord::Kind::kInsert:
    case EditRecord::Kind::kRemove: {
        // Inserting forward, or removing backward, puts the node back where it stood.
        const bool back = (edit.kind == EditRecord::Kind::kInsert) == forward;
        if (edit.kind == EditRecord::Kind::kInsert)
            impl.source.ChildrenChanging(edit.parent, delta);
        else
            impl.source.ChildRemoving(edit.parent, delta);
        if (back) {
            impl.PutBack(edit.node, edit.parent, edit.previous);
        } else {
            impl.childIndex.Removing(edit.node);
            if (keep)
                impl.PutAside(edit.node);
            else
                RemoveSubtree(edit.node, impl.source);
        }
        break;
    }
    case EditRecord::Kind::kMove: {
        // The node itself goes, with what is below it: their entries in the index stay good.
        impl.source.ChildRemoving(edit.parent, delta);
        impl.source.ChildrenChanging(edit.target, delta);
        impl.source.Moving(edit.node, delta);
        impl.childIndex.Leaving(edit.node);
        if (forward)
            impl.PutBack(edit.node, edit.target, edit.targetPrevious);
        else
            impl.PutBack(edit.node, edit.parent, edit.previous);
        break;
    }
    case EditRecord::Kind::kRename: {
        const std::string& from = *(forward ? edit.before : edit.now);
        const std::string& to = *(forward ? edit.now : edit.before);
        pugi::xml_node node = edit.node;
        if (edit.attribute) {
            pugi::xml_attribute attribute = node.attribute(from.c_str());
            impl.source.AttributeRenaming(node, attribute, to, delta);
            attribute.set_name(to.c_str());
        } else {
            impl.source.Renaming(node, delta);
            node.set_name(to.c_str());
            impl.childIndex.Renamed(node, from);
        }
        break;
    }
    case EditRecord::Kind::kSwap: {
        SwappedContent& other = *edit.swapped;
        std::swap(impl.tree, other.tree);
        std::swap(impl.source, other.source);
        std::swap(impl.aside, other.aside);
        impl.childIndex.Invalidate();
        break;
    }
    }
}

void XmlDocument::Undo(XmlEditStep& step) {
    if (step.load_ != impl_->loads)
        throw Exception("Cannot undo an edit of a document that was loaded or cleared since");
    const std::vector<EditRecord>& edits = step.records_->edits;
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
        impl_->Apply(*edit, false);
    ++impl_->changes;
}

void XmlDocument::Redo(XmlEditStep& step) {
    if (step.load_ != impl_->loads)
        throw Exception("Cannot redo an edit of a document that was loaded or cleared since");
    for (const EditRecord& edit : step.records_->edits)
        impl_->Apply(edit, true);
    ++impl_->changes;
}

} // namespace treskel
